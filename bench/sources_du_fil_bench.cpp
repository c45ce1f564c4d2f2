// The host's data sources: a 60-row page of a 10,000-message room built
// from the thread documents (goal: 2 ms at most), and republishing an
// unchanged view of 1,000 conversations, merge of the shown items and
// comparison included (goal: 1 ms at most; the unchanged value is dropped
// by a task of the core environment, off the publishing thread). The
// machine's load average is reported beside each figure.
#include <benchmark/benchmark.h>

#include <fstream>

#include "bench/charge.hpp"
#include "bureau/coeur/contexte_du_coeur.hpp"
#include "bureau/coeur/etat_des_sources.hpp"
#include "bureau/coeur/source_du_fil_du_coeur.hpp"
#include "bureau/coeur/tests/service_d_essai.hpp"
#include "bureau/coeur/vue_des_conversations.hpp"

namespace {

using namespace orvath;
using namespace orvath::bureau;

void BM_PageDUnSalonDe10000Messages(benchmark::State& state) {
  auto service = std::make_shared<essai::ServiceDEssai>();
  auto contexte = std::make_shared<ContexteDuCoeur>();
  contexte->service_communautes = service;
  const Identifiant communaute = essai::id16(1), salon = essai::id16(2);
  Communaute c;
  c.cle_de_membre = essai::octets(essai::cle32(0xA0));
  c.salons.push_back({salon, "général", 2, false, std::nullopt, 0, 0});
  service->communautes[communaute] = c;
  std::vector<MessageDuFil> messages;
  for (int i = 0; i < 10'000; ++i) {
    MessageDuFil m;
    m.id = Octets(16, 0);
    for (int k = 0; k < 4; ++k) m.id[k] = static_cast<std::uint8_t>(i >> (8 * k));
    const auto auteur = static_cast<std::uint8_t>(0xA0 + i % 12);
    m.auteur = Octets(32, auteur);
    service->noms[m.auteur] = "Membre " + std::to_string(auteur);
    m.texte = "Un message de randonnée numéro " + std::to_string(i) + ", avec quelques mots de plus.";
    m.ordre = i;
    m.date_ms = 1'700'000'000'000 + i * 1000LL;
    if (i % 10 == 0) m.reactions = {{Octets(32, 0xA1), "👍"}, {Octets(32, 0xA2), "❤️"}};
    if (i % 7 == 0 && i > 0) m.cite = messages[static_cast<std::size_t>(i - 1)].id;
    messages.push_back(std::move(m));
  }
  service->salons[{communaute, salon}] = std::move(messages);
  auto& table = *contexte->identifiants;
  const CleDeFil cle = CleDeFil::salon(table.identifiant_en_poignee(std::span(communaute)),
                                       table.identifiant_en_poignee(std::span(salon)));
  auto source = source_du_fil_du_coeur(contexte);
  for (auto _ : state) {
    auto page = source->lignes(cle, std::nullopt, 60);
    benchmark::DoNotOptimize(page);
  }
  state.counters["charge"] = charge();
}
BENCHMARK(BM_PageDUnSalonDe10000Messages)->Unit(benchmark::kMillisecond);

Vue vue_de_1000_conversations() {
  Vue v;
  for (Poignee c = 1; c <= 1000; ++c) {
    coeur::messagerie::EntreeDeListe e;
    e.titre = "Conversation " + std::to_string(c);
    e.apercu = "Le dernier message de la conversation";
    e.poignee = c;
    e.derniere_date = 1'700'000'000 + static_cast<std::int64_t>(c);
    e.non_lus = c % 5;
    v.conversations.push_back(std::move(e));
    VueDeConversation f;
    f.presentation.titre = "Conversation " + std::to_string(c);
    for (Poignee m = 0; m < 20; ++m) {
      LigneDeFil l;
      l.auteur = m % 2 ? "Vous" : "Nina";
      l.de_moi = m % 2;
      l.poignee = 100'000 + c * 100 + m;
      l.contenu = ContenuTexte{"Un message de la conversation, assez ordinaire."};
      l.actions = {"repondre", "copier"};
      l.date = 1'700'000'000 + static_cast<std::int64_t>(m);
      f.lignes.push_back(std::move(l));
    }
    v.fils.emplace(c, std::move(f));
  }
  v.compte = 1234;
  return v;
}

void BM_RepublierUneVueInchangeeDe1000Conversations(benchmark::State& state) {
  ContexteDuCoeur contexte;
  const Vue vue = vue_de_1000_conversations();
  publier_vue_construite(contexte, vue);
  for (auto _ : state) {
    state.PauseTiming();
    Vue copie = vue;
    state.ResumeTiming();
    publier_vue_construite(contexte, std::move(copie));
  }
  if (contexte.vue->publications.load() != 1) state.SkipWithError("la vue inchangée a été remplacée");
  state.counters["charge"] = charge();
}
BENCHMARK(BM_RepublierUneVueInchangeeDe1000Conversations)->Unit(benchmark::kMillisecond);

// The shown items' merge and the comparison alone, without handing the
// built value over to be dropped.
void BM_FusionEtComparaisonDe1000Conversations(benchmark::State& state) {
  ContexteDuCoeur contexte;
  const Vue vue = vue_de_1000_conversations();
  publier_vue_construite(contexte, vue);
  Vue copie = vue;
  for (auto _ : state) {
    fusionner_les_montres(*contexte.vue, copie);
    const bool egale = contexte.vue->lire([&](const Vue& v) { return v == copie; });
    benchmark::DoNotOptimize(egale);
  }
  state.counters["charge"] = charge();
}
BENCHMARK(BM_FusionEtComparaisonDe1000Conversations)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
