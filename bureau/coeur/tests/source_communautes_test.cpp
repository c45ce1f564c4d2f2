// The community source: the room to open, members and activity cards, the
// arrangement, identifiers in Base64, and the actions that start tasks.

#include <gtest/gtest.h>

#include "bureau/coeur/contexte_du_coeur.hpp"
#include "bureau/coeur/etat_des_sources.hpp"
#include "bureau/coeur/source_communautes.hpp"
#include "bureau/coeur/tests/coeur_d_essai.hpp"
#include "bureau/coeur/tests/service_d_essai.hpp"
#include "donnees/foundation_json/base64.hpp"

namespace orvath::bureau {
namespace {

using donnees::ValeurRequete;
using essai::cle32;
using essai::id16;
using essai::octets;

class SourceDesCommunautes : public ::testing::Test {
 protected:
  SourceDesCommunautes() {
    contexte->service_communautes = service;
    contexte->maintenant_ms = [] { return std::int64_t{1'000'000}; };
    communaute = table().identifiant_en_poignee(std::span(communaute_id));
  }
  TableDesIdentifiants& table() { return *contexte->identifiants; }
  Poignee p(const auto& octets) { return table().identifiant_en_poignee(std::span(octets)); }
  void attendre(std::string_view nom, std::size_t n = 1) {
    essai::attendre_que([&] { return service->nombre(nom) >= n; });
  }

  std::shared_ptr<essai::ServiceDEssai> service = std::make_shared<essai::ServiceDEssai>();
  std::shared_ptr<ContexteDuCoeur> contexte = std::make_shared<ContexteDuCoeur>();
  std::shared_ptr<SourceCommunautes> source = source_communautes_du_coeur(contexte);
  Identifiant communaute_id = id16(1);
  Poignee communaute = 0;
};

TEST_F(SourceDesCommunautes, SalonAOuvrir) {
  Communaute c;
  c.salons = {{id16(10), "vocal", 0, true, std::nullopt, 0, 0},
              {id16(11), "rangé", 0, false, id16(50), -5, 0},
              {id16(12), "b", 0, false, std::nullopt, 3, 0},
              {id16(13), "a", 0, false, std::nullopt, 1, 0},
              {id16(14), "a bis", 0, false, std::nullopt, 1, 0}};
  service->communautes[communaute_id] = c;
  EXPECT_EQ(source->salon_a_ouvrir(communaute), p(id16(13)));
  // Only voice rooms: nothing.
  service->communautes[communaute_id].salons.resize(1);
  EXPECT_FALSE(source->salon_a_ouvrir(communaute));
  // The room opened last wins, even once it is gone.
  source->ouvrir_salon(communaute, p(id16(12)));
  EXPECT_EQ(source->salon_a_ouvrir(communaute), p(id16(12)));
  EXPECT_EQ(contexte->fils_ouverts->fil_ouvert(), FilOuvert(SalonOuvert{communaute_id, id16(12)}));
  attendre("sujet", 2);
  EXPECT_EQ(service->noms_des_actions(),
            (std::vector<std::string>{"noter_fil_ouvert", "charger_membres", "relever_salon", "sujet", "sujet"}));
  EXPECT_FALSE(source->salon_a_ouvrir(p(id16(99))));
}

TEST_F(SourceDesCommunautes, MembresParGroupeEtProfilsManquantsUneFois) {
  const CleMembre a = cle32(1), b = cle32(2), c = cle32(3), inconnu = cle32(4);
  service->membres[communaute_id] = {{"Anna", octets(a), std::nullopt, Octets{5}},
                                     {"Bruno", octets(b), std::nullopt, std::nullopt},
                                     {"Chloé", octets(c), std::nullopt, std::nullopt}};
  const auto b64 = [](const CleMembre& k) { return ValeurRequete(donnees::encoder_base64(k)); };
  service->documents_de_membres[communaute_id] = ValeurRequete::tableau(
      {ValeurRequete::objet({{"titre", "En ligne"},
                             {"membres", ValeurRequete::tableau({b64(a), b64(b), b64(inconnu), b64(c)})}}),
       ValeurRequete::objet({{"titre", "Hors ligne"}, {"horsLigne", true}, {"membres", ValeurRequete::tableau()}})});
  service->documents_d_activite[communaute_id] =
      ValeurRequete::objet({{"lignes", ValeurRequete::objet({{donnees::encoder_base64(a), "Joue aux échecs"}})}});
  const auto groupes = source->membres(communaute);
  ASSERT_EQ(groupes.size(), 2u);
  EXPECT_EQ(groupes[0].titre, "En ligne — 3");
  EXPECT_EQ(groupes[1].titre, "Hors ligne — 0");
  EXPECT_TRUE(groupes[1].hors_ligne);
  EXPECT_EQ(groupes[0].membres[0].pseudo, "Anna");
  EXPECT_EQ(groupes[0].membres[0].ligne, "Joue aux échecs");
  ASSERT_TRUE(groupes[0].membres[0].photo);
  attendre("charger_profil_membre");
  essai::attendre_que([&] { return contexte->sujets->prendre().contains("communautes.membres"); });
  (void)source->membres(communaute);
  // The member stays requested: no second fetch is started.
  EXPECT_TRUE(contexte->profils_demandes->a_demander(communaute_id, {octets(inconnu)}).empty());
  EXPECT_EQ(service->nombre("charger_profil_membre"), 1u);
}

TEST_F(SourceDesCommunautes, CartesDActivite) {
  const auto carte = [](ValeurRequete couleur) {
    return ValeurRequete::objet({{"pseudo", "Anna"}, {"ligne", "Écoute"}, {"couleur", std::move(couleur)}});
  };
  auto& document = service->documents_d_activite[communaute_id];
  document = ValeurRequete::objet(
      {{"cartes", ValeurRequete::tableau({carte(ValeurRequete(std::uint64_t{0x1FF0000})), carte(ValeurRequete(0)),
                                          carte(ValeurRequete(-4)), carte(ValeurRequete(2.5)), carte(ValeurRequete("x"))})}});
  const auto cartes = source->activites(communaute);
  ASSERT_EQ(cartes.size(), 5u);
  EXPECT_EQ(cartes[0].couleur, 0xFF0000u);
  for (std::size_t i = 1; i < 5; ++i) EXPECT_FALSE(cartes[i].couleur) << i;
  document.inserer("active", false);
  EXPECT_TRUE(source->activites(communaute).empty());
}

TEST_F(SourceDesCommunautes, IdentifiantsEnBase64) {
  const Poignee h = source->identifiant_de_base64("AQEBAQEBAQEBAQEBAQEBAQ==");
  EXPECT_EQ(h, communaute);
  // Not Base64 (nor without its padding): its own bytes are interned.
  const Poignee sans = source->identifiant_de_base64("AQEBAQEBAQEBAQEBAQEBAQ");
  EXPECT_NE(sans, communaute);
  EXPECT_EQ(source->base64_d_identifiant(sans), donnees::encoder_base64(octets(std::string("AQEBAQEBAQEBAQEBAQEBAQ"))));
  EXPECT_FALSE(source->base64_d_identifiant(987654));
}

TEST_F(SourceDesCommunautes, RangementEtDeplacements) {
  service->rangement_ = {communaute_id, DossierDeCommunautes{"f1", "Amis", {id16(2)}, "⭐", 12, true},
                         DossierDeCommunautes{"f2", "Vieux", {}, std::nullopt, -3, false}};
  const auto entrees = source->rangement();
  ASSERT_EQ(entrees.size(), 3u);
  EXPECT_EQ(std::get<Poignee>(entrees[0]), communaute);
  EXPECT_EQ(std::get<DossierDuRangement>(entrees[1]).couleur, 7);
  EXPECT_EQ(std::get<DossierDuRangement>(entrees[1]).communautes, (std::vector<Poignee>{p(id16(2))}));
  EXPECT_EQ(std::get<DossierDuRangement>(entrees[2]).couleur, 0);
  // An unknown target cancels the move.
  source->deplacer_entree(communaute, CleDeRangement(Poignee{424242}), true);
  source->deplacer_entree(communaute, CleDeRangement(std::string("d:f1")), false);
  attendre("deplacer_dans_le_rangement");
  EXPECT_EQ(service->actions()[0].detail, "AQEBAQEBAQEBAQEBAQEBAQ d:f1 avant");
  EXPECT_EQ(service->nombre("deplacer_dans_le_rangement"), 1u);
}

TEST_F(SourceDesCommunautes, ActionsQuiLancentUneTache) {
  source->changer_presence(EtatDePresence::Occupe);
  attendre("definir_ma_presence");
  EXPECT_EQ(service->actions()[0].detail, "occupe");
  source->deplacer_salon(communaute, p(id16(3)), std::nullopt, table().identifiant_en_poignee(std::string_view("court")));
  attendre("deplacer_salon");
  // An optional handle that is not 16 bytes goes as none.
  for (const auto& a : service->actions()) {
    if (a.nom == "deplacer_salon") {
      EXPECT_EQ(a.detail, "- -");
    }
  }
  source->deplacer_salon(communaute, 777777, std::nullopt, std::nullopt);
  source->tout_lire(777777);
  EXPECT_EQ(service->nombre("deplacer_salon"), 1u);
}

}  // namespace
}  // namespace orvath::bureau
