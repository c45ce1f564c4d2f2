#pragma once
// Two devices for the tests: each an `orvath-pilote` process on a data
// folder of its own (with its own runtime, temporary and home folders),
// spoken to through its standard input and output, against one local
// relay. The fixture creates both accounts, registers their devices and
// makes them contacts.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "coeur/relais/tests/relais_local.hpp"
#include "tests/pilote/processus_pilote.hpp"
#include "tests/soutien/absent.hpp"
#include "tests/soutien/chemins.hpp"
#include "tests/soutien/dossier_temporaire.hpp"
#include "donnees/foundation_json/base64.hpp"
#include "donnees/requete/valeur_requete.hpp"

extern char** environ;

namespace orvath::pilote::essais {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// One device: its folders and its driver when started.
struct Appareil {
  fs::path racine;
  std::string conversation;  // its conversation with the other device
  std::string auteur;        // its author id (UUID text)
  std::optional<Pilote> pilote;

  std::vector<std::string> variables() const {
    return {"XDG_RUNTIME_DIR=" + (racine / "run").string(), "TMPDIR=" + (racine / "tmp").string(),
            "HOME=" + (racine / "maison").string(), "ORVATH_JOURNAL=info", "ORVATH_JOURNAL_STYLE=never"};
  }
  fs::path donnees() const { return racine / "donnees"; }
  fs::path messagerie() const { return donnees() / "Zerval" / "messagerie"; }
  std::string journal() const {
    std::ifstream f(racine / "erreurs.txt");
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
};

// The relay for the suite and what the tests of several devices share:
// creating an account, making two accounts contacts, starting a driver,
// reading thread documents.
class AppareilsDEssai : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (coeur::relais::essais::RelaisLocal::absent().empty()) relais_ = new coeur::relais::essais::RelaisLocal();
  }
  static void TearDownTestSuite() {
    delete relais_;
    relais_ = nullptr;
  }

  // Why the relay is missing (a test then skips, or fails under CI=true);
  // none when it runs, its injected faults cleared.
  static std::optional<std::string> relais_absent() {
    if (!relais_ || !relais_->pret()) return "relais local indisponible : " + coeur::relais::essais::RelaisLocal::absent();
    relais_->controler(donnees::ValeurRequete::objet({{"commande", "oublier"}}));
    return std::nullopt;
  }

  // A fresh account in a folder of its own, its device registered.
  void creer(Appareil& a, std::string_view nom) {
    a.racine = dossier_ / std::string(nom);
    for (const char* sous : {"run", "tmp", "maison"}) fs::create_directories(a.racine / sous);
    fs::permissions(a.racine / "run", fs::perms::owner_all);
    Pilote creer({"creer", "--donnees", a.donnees().string(), "--relais", relais_->adresse(), "--relais-cle", cle()},
                 a.variables(), a.racine / "erreurs.txt");
    ASSERT_EQ(creer.arreter(), 0) << a.journal();
  }

  // Makes two created accounts contacts: each one's conversation with the
  // other and author id, and each device's mailbox (Base64).
  struct Liaison {
    std::string conversation_de_a, conversation_de_b, auteur_a, auteur_b, boite_a, boite_b;
  };
  Liaison lier(const Appareil& a, const Appareil& b) {
    Pilote contacts({"contacts", a.donnees().string(), b.donnees().string()}, a.variables(),
                    a.racine / "erreurs.txt");
    const auto ligne = contacts.ligne();
    EXPECT_TRUE(ligne);
    EXPECT_EQ(contacts.arreter(), 0);
    Liaison l;
    if (!ligne) return l;
    auto lu = donnees::lire_json_general(*ligne);
    l.conversation_de_a = lu->trouver("conversationA")->texte();
    l.conversation_de_b = lu->trouver("conversationB")->texte();
    l.auteur_a = lu->trouver("auteurA")->texte();
    l.auteur_b = lu->trouver("auteurB")->texte();
    l.boite_a = lu->trouver("boiteA")->texte();
    l.boite_b = lu->trouver("boiteB")->texte();
    return l;
  }

  static std::string cle() { return donnees::encoder_base64(relais_->cle()); }

  void demarrer(Appareil& a, std::vector<std::string> autres = {}) {
    std::vector<std::string> arguments{"--donnees", a.donnees().string(), "--relais", relais_->adresse(),
                                       "--relais-cle", cle()};
    arguments.insert(arguments.end(), autres.begin(), autres.end());
    a.pilote.emplace(arguments, a.variables(), a.racine / "erreurs.txt");
    const auto pret = a.pilote->ligne();
    ASSERT_EQ(pret.value_or(""), R"({"pret":true})") << a.journal();
  }

  std::string fil(Appareil& a, const std::string& conversation) {
    return a.pilote->requete("messages.fil", R"({"conversation":")" + conversation + R"("})");
  }
  std::string fil(Appareil& a) { return fil(a, a.conversation); }
  // Asks again (the request's answer) until `condition` holds on it (60 s
  // at most); the last answer.
  template <class Condition>
  std::string attendre(Appareil& a, std::string_view nom, const std::string& arguments, Condition condition,
                       std::chrono::seconds delai = 60s) {
    const auto fin = std::chrono::steady_clock::now() + delai;
    std::string texte;
    do {
      texte = a.pilote->requete(nom, arguments);
      if (condition(texte)) return texte;
      std::this_thread::sleep_for(50ms);
    } while (std::chrono::steady_clock::now() < fin);
    return texte;
  }
  template <class Condition>
  std::string attendre_le_fil(Appareil& a, const std::string& conversation, Condition condition,
                              std::chrono::seconds delai = 60s) {
    return attendre(a, "messages.fil", R"({"conversation":")" + conversation + R"("})", condition, delai);
  }
  template <class Condition>
  std::string attendre_le_fil(Appareil& a, Condition condition, std::chrono::seconds delai = 60s) {
    return attendre_le_fil(a, a.conversation, condition, delai);
  }

  // The bubble of message `id` in a thread document.
  static std::optional<donnees::ValeurRequete> bulle(const std::string& fil, const std::string& id) {
    auto lu = donnees::lire_json_general(fil);
    const auto* bulles = lu && lu->est_objet() ? lu->trouver("bulles") : nullptr;
    if (!bulles || !bulles->est_tableau()) return std::nullopt;
    for (const auto& b : bulles->elements()) {
      const auto* i = b.trouver("id");
      if (i && i->est_texte() && i->texte() == id) return b;
    }
    return std::nullopt;
  }
  static std::string etat_de(const std::string& fil, const std::string& id) {
    const auto b = bulle(fil, id);
    const auto* etat = b ? b->trouver("etat") : nullptr;
    return etat && etat->est_texte() ? etat->texte() : std::string();
  }
  static std::size_t occurrences(std::string_view texte, std::string_view motif) {
    std::size_t n = 0;
    for (auto p = texte.find(motif); p != std::string_view::npos; p = texte.find(motif, p + 1)) ++n;
    return n;
  }
  static std::string id_de(const std::string& reponse) {
    auto lu = donnees::lire_json_general(reponse);
    const auto* id = lu && lu->est_objet() ? lu->trouver("id") : nullptr;
    return id && id->est_texte() ? id->texte() : std::string();
  }
  // The rank the relay gives the next envelope of a mailbox: the number of
  // envelopes ever deposited in it.
  static std::uint64_t prochain_rang(const std::string& boite) {
    const auto etat = relais_->controler(donnees::ValeurRequete::objet({{"commande", "boite"}, {"boite", boite}}));
    const auto* rang = etat.trouver("prochain_rang");
    return rang && rang->est_non_signe() ? rang->non_signe() : 0;
  }
  // The number of envelopes waiting in a mailbox of the relay.
  static std::size_t enveloppes_en_attente(const std::string& boite) {
    const auto etat = relais_->controler(donnees::ValeurRequete::objet({{"commande", "boite"}, {"boite", boite}}));
    const auto* enveloppes = etat.trouver("enveloppes");
    return enveloppes && enveloppes->est_tableau() ? enveloppes->elements().size() : 0;
  }

  static inline coeur::relais::essais::RelaisLocal* relais_ = nullptr;
  orvath::essais::DossierTemporaire dossier_;
};

// Two fresh accounts made contacts before each test.
class DeuxAppareils : public AppareilsDEssai {
 protected:
  void SetUp() override {
    if (const auto absent = relais_absent()) ORVATH_ABSENT() << *absent;
    creer(a_, "A");
    creer(b_, "B");
    l_ = lier(a_, b_);
    a_.conversation = l_.conversation_de_a;
    b_.conversation = l_.conversation_de_b;
    a_.auteur = l_.auteur_a;
    b_.auteur = l_.auteur_b;
  }

  Appareil a_, b_;
  Liaison l_;
};

}  // namespace orvath::pilote::essais
