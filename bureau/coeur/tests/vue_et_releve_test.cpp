// The view registry's republication (shown items merged, nothing announced
// for an unchanged value, the typing refresh) and the polling loop's
// rhythms, under the test clock.

#include <gtest/gtest.h>

#include "bureau/coeur/boucle_de_releve.hpp"
#include "bureau/coeur/contexte_du_coeur.hpp"
#include "bureau/coeur/environnement_du_coeur.hpp"
#include "bureau/coeur/etat_des_sources.hpp"
#include "bureau/coeur/tests/coeur_d_essai.hpp"
#include "bureau/coeur/tests/service_d_essai.hpp"
#include "bureau/coeur/vue_des_conversations.hpp"

namespace orvath::bureau {
namespace {

using namespace std::chrono_literals;

LigneDeFil ligne(Poignee p) {
  LigneDeFil l;
  l.poignee = p;
  l.contenu = ContenuTexte{"x"};
  return l;
}

Vue vue_de(std::vector<std::pair<Poignee, std::vector<LigneDeFil>>> fils, std::vector<std::string> qui_ecrit = {}) {
  Vue v;
  for (auto& [c, lignes] : fils) {
    VueDeConversation f;
    f.lignes = std::move(lignes);
    f.qui_ecrit = qui_ecrit;
    v.fils.emplace(c, std::move(f));
  }
  return v;
}

TEST(VueDesConversations, LesMontresSontFusionnesPuisRetires) {
  ContexteDuCoeur contexte;
  RegistreDeLaVue& registre = *contexte.vue;
  publier_vue_construite(contexte, vue_de({{1, {ligne(10)}}}));
  EXPECT_EQ(registre.publications.load(), 1u);
  // The same value again: nothing put in place, nothing announced.
  registre.vue_deja_a_jour.store(false);
  publier_vue_construite(contexte, vue_de({{1, {ligne(10)}}}));
  EXPECT_EQ(registre.publications.load(), 1u);
  EXPECT_FALSE(registre.vue_deja_a_jour.load());

  ajouter_le_montre(registre, {1, ligne(11)});
  ajouter_le_montre(registre, {2, ligne(20)});  // a conversation not in the view
  publier_vue_construite(contexte, vue_de({{1, {ligne(10)}}}));
  EXPECT_EQ(registre.lire([](const Vue& v) { return v.fils.at(1).lignes.size(); }), 2u);
  ASSERT_EQ(montres(registre).size(), 1u);
  // The core now holds message 11: it is there once, and no longer shown.
  publier_vue_construite(contexte, vue_de({{1, {ligne(10), ligne(11)}}}));
  EXPECT_EQ(registre.lire([](const Vue& v) { return v.fils.at(1).lignes.size(); }), 2u);
  EXPECT_TRUE(montres(registre).empty());
}

TEST(VueDesConversations, LaFrappeRepubliePendantQuOnEcrit) {
  auto horloge = std::make_shared<essai::HorlogeDEssai>();
  {
    essai::CoeurDEssai coeur;
    coeur.contexte->horloge = horloge;
    publier_vue_construite(*coeur.contexte, vue_de({{1, {}}}, {"Nina"}));
    prevoir_le_rafraichissement(coeur.contexte);
    prevoir_le_rafraichissement(coeur.contexte);  // one at a time
    essai::attendre_que([&] { return horloge->dormeurs() == 1; });
    EXPECT_TRUE(coeur.contexte->vue->rafraichissement_prevu.load());
    horloge->avancer(4599ms);
    EXPECT_EQ(horloge->dormeurs(), 1u);
    horloge->avancer(1ms);
    // Ran, and scheduled again while Nina types.
    essai::attendre_que([&] { return horloge->dormeurs() == 1 && coeur.contexte->vue->rafraichissement_prevu.load(); });
    publier_vue_construite(*coeur.contexte, vue_de({{1, {}}}));
    horloge->avancer(4600ms);
    essai::attendre_que([&] { return !coeur.contexte->vue->rafraichissement_prevu.load(); });
    EXPECT_EQ(horloge->dormeurs(), 0u);
  }
}

TEST(BoucleDeReleve, DecisionsDUnCycle) {
  const HorlogeDuHote::Instant t0{std::chrono::hours(10)};
  EtatDeReleve neuf;
  EtatDeReleve recent{t0 - 10s, t0 - 10s};
  EtatDeReleve ancien{t0 - 30s, t0 - 31s};
  EtatDeReleve futur{t0 + 5s, t0 + 5s};
  struct Cas {
    EtatDeReleve etat;
    bool pret, fil;
    CycleDeReleve attendu;
  };
  const Cas cas[] = {
      {neuf, true, false, {true, true, 30s}},     {recent, true, false, {false, false, 30s}},
      {recent, false, false, {true, false, 2s}},  {recent, true, true, {false, false, 2s}},
      {ancien, true, false, {true, true, 30s}},   {futur, true, false, {false, false, 30s}},
  };
  for (const Cas& c : cas) EXPECT_EQ(decider_du_cycle(c.etat, c.pret, c.fil, t0), c.attendu);
  EXPECT_TRUE(direct_pret(donnees::ValeurRequete::objet({{"pret", true}})));
  EXPECT_FALSE(direct_pret(donnees::ValeurRequete::objet({{"pret", 1}})));
  EXPECT_FALSE(direct_pret(donnees::ValeurRequete()));
}

TEST(BoucleDeReleve, RythmesSousLHorlogeDEssai) {
  auto horloge = std::make_shared<essai::HorlogeDEssai>();
  auto service = std::make_shared<essai::ServiceDEssai>();
  {
    essai::CoeurDEssai coeur({coeur::pont::Famille::Messagerie, coeur::pont::Famille::Annonces});
    coeur.contexte->horloge = horloge;
    coeur.contexte->service_communautes = service;
    std::atomic<bool> pret{false};
    coeur.repondre("messages.directOuvert", [&](const std::string&, const std::string&) {
      return std::string(pret ? R"({"pret":true})" : R"({"pret":false})");
    });
    lancer_dans_l_environnement(boucle_de_releve(coeur.contexte));
    const auto cycles = [&] { return coeur.appels_de("messages.directOuvert"); };
    const auto dormir = [&] { essai::attendre_que([&] { return horloge->dormeurs() == 1; }); };
    dormir();
    EXPECT_EQ(cycles(), 1u);
    EXPECT_EQ(service->nombre("relever_les_communautes"), 1u);
    // Not ready: every 2 s; the community tour at most every 30 s.
    for (int i = 0; i < 3; ++i) {
      horloge->avancer(2s);
      coeur.attendre_appels("messages.directOuvert", 2 + i);
      dormir();
    }
    EXPECT_EQ(service->nombre("relever_les_communautes"), 1u);
    // Ready, no open thread: the next sleep is 30 s.
    pret = true;
    horloge->avancer(2s);
    coeur.attendre_appels("messages.directOuvert", 5);
    dormir();
    horloge->avancer(29s);
    EXPECT_EQ(cycles(), 5u);
    horloge->avancer(1s);
    coeur.attendre_appels("messages.directOuvert", 6);
    dormir();
    EXPECT_EQ(service->nombre("relever_les_communautes"), 2u);
    // A window follows an open room: fetched every cycle, 2 s apart.
    fenetre_suit_un_fil() = true;
    coeur.contexte->fils_ouverts->ouvrir(SalonOuvert{essai::id16(1), essai::id16(2)});
    horloge->avancer(30s);
    coeur.attendre_appels("messages.directOuvert", 7);
    dormir();
    horloge->avancer(2s);
    coeur.attendre_appels("messages.directOuvert", 8);
    dormir();
    EXPECT_EQ(service->nombre("relever_salon"), 2u);
    fenetre_suit_un_fil() = false;
  }
  // The context is gone: the loop ends at its next wake.
  horloge->avancer(60s);
  essai::attendre_que([&] { return horloge->dormeurs() == 0; });
}

}  // namespace
}  // namespace orvath::bureau
