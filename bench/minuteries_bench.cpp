// The open account running on its own, two `orvath-pilote` devices against
// the local relay on loopback: the time from A's answer to "messages.envoyer"
// (the text queued; its sealing and deposit follow) to B's core marking
// "messages" once the text pushed over its direct link is applied, median
// of 200; and B's start-up catch-up
// of 5,000 texts that waited in its mailbox, from B's start to the last
// text in its thread. The bare deposit and @signalapp/libsignal-client's
// encrypt and decrypt of one message run beside them (reception_bench,
// cliquet.mjs).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "coeur/relais/tests/relais_local.hpp"
#include "tests/soutien/dossier_temporaire.hpp"
#include "donnees/foundation_json/base64.hpp"
#include "donnees/requete/valeur_requete.hpp"
#include "tests/pilote/processus_pilote.hpp"

namespace {

using namespace std::chrono_literals;
using orvath::coeur::relais::essais::RelaisLocal;
using orvath::donnees::ValeurRequete;
using orvath::pilote::essais::Pilote;
namespace fs = std::filesystem;

struct Appareil {
  fs::path racine;
  std::optional<Pilote> pilote;
  std::vector<std::string> variables() const {
    return {"XDG_RUNTIME_DIR=" + (racine / "run").string(), "TMPDIR=" + (racine / "tmp").string(),
            "HOME=" + (racine / "maison").string(), "ORVATH_JOURNAL=info", "ORVATH_JOURNAL_STYLE=never"};
  }
  fs::path donnees() const { return racine / "donnees"; }
  bool journal_contient(std::string_view motif) const {
    std::ifstream f(racine / "erreurs.txt");
    const std::string t(std::istreambuf_iterator<char>(f), {});
    return t.find(motif) != std::string::npos;
  }
};

std::string champ(const std::string& ligne, const char* nom) {
  auto lu = orvath::donnees::lire_json_general(ligne);
  const auto* v = lu && lu->est_objet() ? lu->trouver(nom) : nullptr;
  return v && v->est_texte() ? v->texte() : std::string();
}

struct Banc {
  RelaisLocal relais;
  orvath::essais::DossierTemporaire dossier;
  Appareil a, b;
  std::string conversation_a, conversation_b, boite_b;
  bool pret = false;

  std::vector<std::string> base(const Appareil& x) const {
    return {"--donnees", x.donnees().string(), "--relais", relais.adresse(), "--relais-cle",
            orvath::donnees::encoder_base64(relais.cle())};
  }
  bool creer(Appareil& x, const char* nom) {
    x.racine = dossier.chemin() / nom;
    for (const char* sous : {"run", "tmp", "maison"}) fs::create_directories(x.racine / sous);
    fs::permissions(x.racine / "run", fs::perms::owner_all);
    std::vector<std::string> args{"creer"};
    for (auto& s : base(x)) args.push_back(s);
    Pilote p(args, x.variables(), x.racine / "erreurs.txt");
    return p.arreter() == 0;
  }
  bool demarrer(Appareil& x, bool sujets) {
    auto args = base(x);
    if (sujets) args.emplace_back("--sujets");
    x.pilote.emplace(args, x.variables(), x.racine / "erreurs.txt");
    return x.pilote->ligne().value_or("") == R"({"pret":true})";
  }
  bool liaison_prete(const Appareil& x) const {
    for (int i = 0; i < 1200; ++i) {
      if (x.journal_contient("direct : prêt")) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  Banc() {
    if (!relais.pret()) return;
    relais.controler(ValeurRequete::objet({{"commande", "regler"}, {"capacite", 100000}}));
    if (!creer(a, "A") || !creer(b, "B")) return;
    Pilote contacts({"contacts", a.donnees().string(), b.donnees().string()}, a.variables(),
                    a.racine / "erreurs.txt");
    const auto ligne = contacts.ligne();
    if (!ligne || contacts.arreter() != 0) return;
    conversation_a = champ(*ligne, "conversationA");
    conversation_b = champ(*ligne, "conversationB");
    boite_b = champ(*ligne, "boiteB");
    pret = !conversation_a.empty() && demarrer(a, false) && demarrer(b, true) && liaison_prete(b);
    // The session is opened once, outside the measures.
    pret = pret && !envoyer("ouverture").empty() &&
           attendre_b([](const std::string& l) { return l == R"({"sujet":"messages"})"; });
  }
  std::size_t en_attente_chez_b() const {
    const auto e = relais.controler(ValeurRequete::objet({{"commande", "boite"}, {"boite", boite_b}}));
    const auto* enveloppes = e.trouver("enveloppes");
    return enveloppes && enveloppes->est_tableau() ? enveloppes->elements().size() : 0;
  }

  std::string envoyer(const std::string& texte) {
    return champ(a.pilote->requete("messages.envoyer",
                                   R"({"conversation":")" + conversation_a + R"(","texte":")" + texte + "\"}"),
                 "id");
  }
  // B's lines until `condition` holds on one (none after 30 s).
  template <class Condition>
  bool attendre_b(Condition condition, std::chrono::milliseconds delai = 30000ms) {
    const auto fin = std::chrono::steady_clock::now() + delai;
    while (std::chrono::steady_clock::now() < fin) {
      const auto l = b.pilote->ligne(std::chrono::duration_cast<std::chrono::milliseconds>(
          fin - std::chrono::steady_clock::now()));
      if (!l) return false;
      if (condition(*l)) return true;
    }
    return false;
  }
  // Reads and drops B's lines for `duree`.
  void vider_b(std::chrono::milliseconds duree) {
    const auto fin = std::chrono::steady_clock::now() + duree;
    while (std::chrono::steady_clock::now() < fin) {
      (void)b.pilote->ligne(std::chrono::duration_cast<std::chrono::milliseconds>(
          fin - std::chrono::steady_clock::now()));
    }
  }
};

Banc* banc() {
  static Banc* b = RelaisLocal::absent().empty() ? new Banc() : nullptr;
  return b && b->pret ? b : nullptr;
}

// From A's answer (the text is queued; its sealing and deposit follow) to
// B's mark; the time of A's request itself is the counter "envoi_ms".
void pousse(benchmark::State& etat) {
  auto* b = banc();
  if (!b) {
    etat.SkipWithError("relais local ou pilote indisponible");
    return;
  }
  static int i = 0;
  double envoi = 0;
  for (auto _ : etat) {
    // The previous text's follow-up (receipt, acknowledgement, marks) ends
    // first: the latency of one text, not of a queue.
    b->vider_b(300ms);
    const auto debut = std::chrono::steady_clock::now();
    if (b->envoyer("p" + std::to_string(i++)).empty()) {
      etat.SkipWithError("envoi refusé");
      return;
    }
    const auto reponse = std::chrono::steady_clock::now();
    if (!b->attendre_b([](const std::string& l) { return l == R"({"sujet":"messages"})"; })) {
      etat.SkipWithError("texte poussé jamais appliqué");
      return;
    }
    etat.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - reponse).count());
    envoi += std::chrono::duration<double, std::milli>(reponse - debut).count();
  }
  etat.counters["envoi_ms"] = envoi / static_cast<double>(etat.iterations());
  etat.SetItemsProcessed(etat.iterations());
}
BENCHMARK(pousse)
    ->Name("minuteries/depot-a-marque-messages-poussee/orvath")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(200)
    ->ReportAggregatesOnly(true)
    ->UseManualTime();

void rattrapage(benchmark::State& etat) {
  auto* b = banc();
  if (!b) {
    etat.SkipWithError("relais local ou pilote indisponible");
    return;
  }
  constexpr int n = 5000;
  int serie = 0;
  for (auto _ : etat) {
    etat.PauseTiming();
    if (b->b.pilote->arreter() != 0) {
      etat.SkipWithError("B ne s'arrête pas");
      return;
    }
    b->b.pilote.reset();
    std::string dernier;
    for (int i = 0; i < n; ++i) dernier = b->envoyer("r" + std::to_string(serie) + "-" + std::to_string(i));
    ++serie;
    // Every text at the relay before B starts.
    const auto fin = std::chrono::steady_clock::now() + 600s;
    while (b->en_attente_chez_b() < static_cast<std::size_t>(n) && std::chrono::steady_clock::now() < fin) {
      std::this_thread::sleep_for(100ms);
    }
    etat.ResumeTiming();
    if (!b->demarrer(b->b, false)) {
      etat.SkipWithError("B ne démarre pas");
      return;
    }
    const std::string arguments = R"({"conversation":")" + b->conversation_b + R"("})";
    bool vu = false;
    for (int k = 0; k < 12000 && !vu; ++k) {
      vu = b->b.pilote->requete("messages.fil", arguments).find(dernier) != std::string::npos;
      if (!vu) std::this_thread::sleep_for(5ms);
    }
    if (!vu) {
      etat.SkipWithError("rattrapage inachevé");
      return;
    }
  }
  etat.SetItemsProcessed(static_cast<std::int64_t>(etat.iterations()) * n);
}
BENCHMARK(rattrapage)
    ->Name("minuteries/rattrapage-5000-au-demarrage/orvath")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
