// Errors reach the innermost matching error scope or else the
// uncaptured-error handler; device loss reaches the loss callback once,
// with its reason. On Vulkan through real faults, on the fake backend
// through injection.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "cadriciel/gpu/factice/instance_factice.hpp"
#include "cadriciel/gpu/tests/soutien/vulkan_essai.hpp"

namespace orvath::cadriciel::gpu {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

using ErreursVulkan = essai::EssaiVulkan;

TEST_F(ErreursVulkan, UnePorteeDeValidationPrendLaFauteEtRienNeFuit) {
  appareil_->empiler_portee(TypeErreur::validation);
  auto tampon = appareil_->creer_tampon({"trop_grand", appareil_->limites().max_buffer_size + 4,
                                         usage_tampon::stockage});
  auto erreur = appareil_->depiler_portee();
  ASSERT_TRUE(erreur.has_value());
  ASSERT_TRUE(erreur->has_value());
  EXPECT_EQ((*erreur)->type, TypeErreur::validation);
  EXPECT_THAT((*erreur)->texte, HasSubstr("trop_grand"));
  // Using the invalid buffer is itself a fault, reported to the handler.
  std::vector<std::string> non_capturees;
  appareil_->sur_erreur_non_capturee([&](const ErreurGpu& e) { non_capturees.push_back(e.texte); });
  const std::uint32_t mot = 7;
  appareil_->file()->ecrire_tampon(tampon, 0, {reinterpret_cast<const std::uint8_t*>(&mot), 4});
  EXPECT_EQ(non_capturees.size(), 1u);
}

TEST_F(ErreursVulkan, LaPorteeLaPlusProcheQuiFiltreLeTypeGagne) {
  appareil_->empiler_portee(TypeErreur::validation);
  appareil_->empiler_portee(TypeErreur::memoire);
  appareil_->creer_texture({"vide", {0, 0, 1}, 1, 1, FormatTexture::rgba8_unorm, usage_texture::liaison_texture});
  auto memoire = appareil_->depiler_portee();
  auto validation = appareil_->depiler_portee();
  ASSERT_TRUE(memoire && validation);
  EXPECT_FALSE(memoire->has_value());
  ASSERT_TRUE(validation->has_value());
  EXPECT_THAT((*validation)->texte, HasSubstr("vide"));
  EXPECT_FALSE(appareil_->depiler_portee().has_value()) << "dépiler sans portée ouverte doit échouer";
}

TEST_F(ErreursVulkan, UnGroupeQuiNeSuitPasSaDispositionEstRefuse) {
  auto disposition = appareil_->creer_disposition_groupe(
      {"globales", {{0, visibilite::sommets, TypeLiaison::uniforme, 16}}});
  auto petit = appareil_->creer_tampon({"petit", 8, usage_tampon::uniforme});
  auto stockage = appareil_->creer_tampon({"stockage", 64, usage_tampon::stockage});
  auto uniforme = appareil_->creer_tampon({"uniforme", 64, usage_tampon::uniforme});
  struct Cas {
    const char* nom;
    EntreeGroupe entree;
    const char* attendu;
  };
  const Cas cas[] = {
      {"sous la taille minimale", {0, petit, 0, 8, {}, {}}, "minimum binding size"},
      {"sans l'usage uniforme", {0, stockage, 0, 16, {}, {}}, "lacks the usage"},
      {"hors du tampon", {0, uniforme, 32, 64, {}, {}}, "outside"},
      {"liaison absente", {3, petit, 0, 8, {}, {}}, "not in the layout"},
  };
  for (const auto& c : cas) {
    appareil_->empiler_portee(TypeErreur::validation);
    appareil_->creer_groupe({"groupe", disposition, {c.entree}});
    auto erreur = appareil_->depiler_portee();
    ASSERT_TRUE(erreur && erreur->has_value()) << c.nom;
    EXPECT_THAT((*erreur)->texte, HasSubstr(c.attendu)) << c.nom;
  }
}

TEST_F(ErreursVulkan, DetruireLAppareilAppelleLeRappelDePerteUneFoisAvecDetruit) {
  std::vector<std::pair<RaisonPerte, std::string>> pertes;
  appareil_->sur_perte([&](RaisonPerte r, const std::string& m) { pertes.emplace_back(r, m); });
  appareil_->detruire();
  appareil_->detruire();
  ASSERT_EQ(pertes.size(), 1u);
  EXPECT_EQ(pertes[0].first, RaisonPerte::detruit);
  EXPECT_STREQ(nom_raison(pertes[0].first), "Destroyed");
}

factice::ReglagesAdaptateur adaptateur_factice() {
  factice::ReglagesAdaptateur r;
  r.description = {"Factice", 0x10de, 0x1234, TypeAppareil::discret, Moteur::vulkan, "pilote", "1.0"};
  return r;
}

TEST(ErreursFactices, UneErreurInjecteeAtteintLeGestionnaireDepuisUnAutreFil) {
  factice::InstanceFactice instance({adaptateur_factice()});
  auto appareil = instance.liste[0]->demander_appareil({}).value();
  auto* factice = static_cast<factice::AppareilFactice*>(appareil.get());
  std::vector<std::string> recues;
  std::mutex verrou;
  appareil->sur_erreur_non_capturee([&](const ErreurGpu& e) {
    std::lock_guard garde(verrou);
    recues.push_back(e.texte);
  });
  std::thread fil([&] { factice->injecter_erreur({TypeErreur::memoire, "Out of Memory"}); });
  fil.join();
  appareil->empiler_portee(TypeErreur::interne);
  factice->injecter_erreur({TypeErreur::validation, "hors portée"});
  factice->injecter_erreur({TypeErreur::interne, "prise"});
  auto prise = appareil->depiler_portee();
  ASSERT_TRUE(prise && prise->has_value());
  EXPECT_EQ((*prise)->texte, "prise");
  EXPECT_THAT(recues, ElementsAre("Out of Memory", "hors portée"));
}

TEST(ErreursFactices, LaPerteInjecteeAppelleLeRappelUneFoisEtTaitLesErreursSuivantes) {
  factice::InstanceFactice instance({adaptateur_factice()});
  auto appareil = instance.liste[0]->demander_appareil({}).value();
  auto* factice = static_cast<factice::AppareilFactice*>(appareil.get());
  std::vector<std::string> pertes;
  int erreurs = 0;
  appareil->sur_perte([&](RaisonPerte r, const std::string& m) { pertes.push_back(std::string(nom_raison(r)) + ": " + m); });
  appareil->sur_erreur_non_capturee([&](const ErreurGpu&) { ++erreurs; });
  factice->perdre(RaisonPerte::inconnue, "réinitialisation du pilote");
  factice->perdre(RaisonPerte::inconnue, "encore");
  factice->injecter_erreur({TypeErreur::validation, "après la perte"});
  EXPECT_THAT(pertes, ElementsAre("Unknown: réinitialisation du pilote"));
  EXPECT_EQ(erreurs, 0);
}

}  // namespace
}  // namespace orvath::cadriciel::gpu
