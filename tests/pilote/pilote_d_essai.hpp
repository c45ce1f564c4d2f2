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
#include "tests/soutien/absent.hpp"
#include "tests/soutien/chemins.hpp"
#include "tests/soutien/dossier_temporaire.hpp"
#include "donnees/foundation_json/base64.hpp"
#include "donnees/requete/valeur_requete.hpp"

extern char** environ;

namespace orvath::pilote::essais {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// One started driver; killed and reaped when dropped.
class Pilote {
 public:
  Pilote(const std::vector<std::string>& arguments, const std::vector<std::string>& variables,
         const fs::path& erreurs) {
    int entree[2], sortie[2];
    if (pipe2(entree, O_CLOEXEC) != 0 || pipe2(sortie, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, entree[0], 0);
    posix_spawn_file_actions_adddup2(&actions, sortie[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, erreurs.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    std::vector<std::string> args{orvath::essais::programme_pilote()};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = variables;
    for (char** e = environ; *e; ++e) {
      if (std::string_view(*e).starts_with("PATH=")) env.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (posix_spawn(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(entree[0]);
    close(sortie[1]);
    entree_ = entree[1];
    sortie_ = sortie[0];
  }
  Pilote(const Pilote&) = delete;
  Pilote& operator=(const Pilote&) = delete;
  ~Pilote() {
    if (pid_ > 0) tuer();
    if (entree_ >= 0) close(entree_);
    if (sortie_ >= 0) close(sortie_);
  }

  // The next line of its standard output, waiting at most `delai`.
  std::optional<std::string> ligne(std::chrono::milliseconds delai = 60s) {
    const auto fin = std::chrono::steady_clock::now() + delai;
    for (;;) {
      if (const auto p = tampon_.find('\n'); p != std::string::npos) {
        std::string l = tampon_.substr(0, p);
        tampon_.erase(0, p + 1);
        return l;
      }
      const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(fin - std::chrono::steady_clock::now());
      if (reste.count() <= 0) return std::nullopt;
      pollfd p{sortie_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(reste.count())) <= 0) continue;
      char t[4096];
      const ssize_t n = ::read(sortie_, t, sizeof t);
      if (n <= 0) return std::nullopt;
      tampon_.append(t, static_cast<std::size_t>(n));
    }
  }

  // One bridge request; its answer line.
  std::string requete(std::string_view nom, std::string_view arguments = "{}") {
    const std::string l = R"({"nom":")" + std::string(nom) + R"(","arguments":)" + std::string(arguments) + "}\n";
    if (::write(entree_, l.data(), l.size()) != static_cast<ssize_t>(l.size())) return {};
    return ligne().value_or("");
  }

  void tuer() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int etat = 0;
    ::waitpid(pid_, &etat, 0);
    pid_ = -1;
  }
  // Closes its input: it stops its core and exits; the exit status.
  int arreter() {
    if (entree_ >= 0) close(entree_);
    entree_ = -1;
    int etat = 0;
    ::waitpid(pid_, &etat, 0);
    pid_ = -1;
    return WIFEXITED(etat) ? WEXITSTATUS(etat) : -1;
  }

 private:
  pid_t pid_ = -1;
  int entree_ = -1;
  int sortie_ = -1;
  std::string tampon_;
};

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
    const Liaison l = lier(a_, b_);
    a_.conversation = l.conversation_de_a;
    b_.conversation = l.conversation_de_b;
    a_.auteur = l.auteur_a;
    b_.auteur = l.auteur_b;
  }

  Appareil a_, b_;
};

}  // namespace orvath::pilote::essais
