// A conversation of 100,000 messages: the first page of its thread document
// ("messages.fil"), scrolling it back whole in pages of 60, the save of
// "messages.json" and its load. The saved text is left in the temporary
// folder for bench/historique.mjs, which times node's JSON.parse and
// JSON.stringify of the same text. Each figure carries the machine's load.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "coeur/app/messagerie/requetes_messagerie.hpp"
#include "coeur/app/messagerie/tests/comptes_d_essai.hpp"
#include "coeur/messagerie/tests/hote_de_test.hpp"
#include "tests/soutien/dossier_temporaire.hpp"

namespace {

using namespace orvath::coeur::messagerie;

constexpr std::size_t nombre = 100'000;
constexpr std::uint64_t page = 60;

// The one-minute load average, as /proc/loadavg gives it.
double charge() {
  std::ifstream f("/proc/loadavg");
  double c = 0;
  f >> c;
  return c;
}

std::filesystem::path fichier_pour_node() {
  const char* t = std::getenv("TMPDIR");
  return std::filesystem::path(t && *t ? t : "/tmp") / "orvath-banc-historique-100000.json";
}

struct Banc {
  orvath::essais::DossierTemporaire dossier;
  essais::CompteDEssai moi{1}, elle{2};
  std::shared_ptr<ContexteMessagerie> c;
  Identifiant16 conversation{};

  Banc() {
    auto disque = std::make_shared<DisqueMessagerie>(dossier.chemin(), std::make_shared<orvath::donnees::Magasin>(),
                                                     std::make_shared<essais::HoteDeTest>());
    c = ContexteMessagerie::creer({moi.blob, Octets(16, 0x11), disque, nullptr, {}, {}, {}, {}});
    c->etat.annuaire.contacts.push_back(elle.contact({essais::CompteDEssai::appareil(0x21)}, Octets(32, 1),
                                                     Octets(32, 2), "Zoé"));
    c->etat.historique_charge = true;
    const IndexDesIdentites index = index_des_identites(c->etat);
    conversation = identifiant_conversation(index, elle.empreinte);
    const Identifiant16 auteurs[] = {index.mon_auteur, identifiant_auteur(index, elle.empreinte)};
    for (std::size_t i = 0; i < nombre; ++i) {
      MessageStocke m;
      for (int o = 0; o < 8; ++o) m.id[static_cast<std::size_t>(o)] = static_cast<std::uint8_t>((i * 2654435761u) >> (o * 4));
      m.id[15] = static_cast<std::uint8_t>(i);
      m.id[14] = static_cast<std::uint8_t>(i >> 8);
      m.id[13] = static_cast<std::uint8_t>(i >> 16);
      m.conversation = conversation;
      m.author = auteurs[i % 7 < 3 ? 0 : 1];
      m.text = "Message numéro " + std::to_string(i) + " : on se retrouve à la gare vers 18 h, d'accord ?";
      m.sent_at = 800'000'000.0 + static_cast<double>(i) * 37.5;
      c->etat.historique.enregistrer_message(std::move(m));
    }
    enregistrer_messages(*disque, c->etat.historique);
    std::filesystem::copy_file(disque->chemin_des_messages(), fichier_pour_node(),
                               std::filesystem::copy_options::overwrite_existing);
  }
};

Banc& banc() {
  static Banc b;
  return b;
}

void premiere_page(benchmark::State& etat) {
  Banc& b = banc();
  std::size_t octets = 0;
  for (auto _ : etat) {
    const std::string document = document_du_fil(*b.c, b.conversation, page, std::nullopt);
    octets = document.size();
    benchmark::DoNotOptimize(document.data());
  }
  etat.counters["octets"] = static_cast<double>(octets);
  etat.counters["charge"] = charge();
}
BENCHMARK(premiere_page)->Name("historique/premiere-page-du-fil/orvath")->Unit(benchmark::kMicrosecond);

// The anchor of the next page back: the first bubble's id.
std::optional<Identifiant16> premier_id(const std::string& document) {
  const auto p = document.find(R"("id":")");
  if (p == std::string::npos) return std::nullopt;
  return orvath::donnees::lire_uuid(std::string_view(document).substr(p + 6, 36));
}

void defilement(benchmark::State& etat) {
  Banc& b = banc();
  std::size_t pages = 0;
  for (auto _ : etat) {
    pages = 0;
    std::optional<Identifiant16> avant;
    for (;;) {
      const std::string document = document_du_fil(*b.c, b.conversation, page, avant);
      ++pages;
      if (document.ends_with(R"("plusAncien":false})")) break;
      avant = premier_id(document);
      if (!avant) break;
    }
  }
  etat.counters["pages"] = static_cast<double>(pages);
  etat.counters["charge"] = charge();
}
BENCHMARK(defilement)->Name("historique/defilement-par-60/orvath")->Unit(benchmark::kMillisecond)->Iterations(3);

// The text alone, without the write.
void encodage(benchmark::State& etat) {
  Banc& b = banc();
  for (auto _ : etat) {
    auto octets = encoder_fichier_messages(b.c->etat.historique);
    benchmark::DoNotOptimize(octets);
  }
  etat.counters["charge"] = charge();
}
BENCHMARK(encodage)->Name("historique/encodage/orvath")->Unit(benchmark::kMillisecond)->Iterations(5);

void enregistrement(benchmark::State& etat) {
  Banc& b = banc();
  for (auto _ : etat) {
    if (!enregistrer_messages(*b.c->disque, b.c->etat.historique)) etat.SkipWithError("messages.json non écrit");
  }
  etat.counters["octets"] = static_cast<double>(std::filesystem::file_size(b.c->disque->chemin_des_messages()));
  etat.counters["charge"] = charge();
}
BENCHMARK(enregistrement)->Name("historique/enregistrement/orvath")->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void chargement(benchmark::State& etat) {
  Banc& b = banc();
  std::size_t messages = 0;
  for (auto _ : etat) {
    HistoriqueDesMessages h;
    if (!charger_messages(*b.c->disque, h)) etat.SkipWithError("messages.json non lu");
    messages = h.messages.size();
  }
  if (messages != nombre) etat.SkipWithError("messages manquants");
  etat.counters["charge"] = charge();
}
BENCHMARK(chargement)->Name("historique/chargement/orvath")->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
