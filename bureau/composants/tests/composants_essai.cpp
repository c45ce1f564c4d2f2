#include "bureau/composants/tests/composants_essai.hpp"

#include "bureau/composants/sol/pseudo.hpp"
#include "donnees/requete/valeur_requete.hpp"
#include "kit/correctifs/rendu_gpu/texte/fichier_de_police.hpp"
#include "tests/soutien/chemins.hpp"

namespace orvath::composants::essai {

std::string PontEnTable::cle(std::string_view nom, const donnees::ValeurRequete& arguments) {
  return std::string(nom) + " " + donnees::ecrire_json_compact(arguments);
}

donnees::ValeurRequete PontEnTable::demander(std::string_view nom, donnees::ValeurRequete arguments,
                                             std::span<const std::string_view>) {
  const std::string k = cle(nom, arguments);
  demandes.push_back(k);
  auto it = reponses.find(k);
  return it == reponses.end() ? donnees::ValeurRequete() : it->second;
}

void PontEnTable::envoyer(std::string_view nom, donnees::ValeurRequete arguments) {
  demandes.push_back(cle(nom, arguments));
}

bureau::RecepteurDeReponse PontEnTable::demander_en_fond(std::string_view nom, donnees::ValeurRequete arguments) {
  demandes.push_back(cle(nom, arguments));
  auto [envoyeur, recepteur] = coeur::fil::UnCoup<donnees::ValeurRequete>::creer();
  envoyeur.envoyer(reponses[cle(nom, arguments)]);
  return std::move(recepteur);
}

void ComposantsEnImages::SetUp() {
  kit::essai::ControlesEnImages::SetUp();
  if (IsSkipped() || HasFatalFailure()) return;
  std::vector<kit::rendu_gpu::FichierDePolice> fichiers;
  for (auto octets : polices_des_pseudos()) fichiers.push_back(kit::rendu_gpu::FichierDePolice::statique(octets));
  texte_->register_fonts(std::move(fichiers));
}

std::optional<cadriciel::gpu::essai::Image> ComposantsEnImages::image_de_la_page(std::uint32_t largeur,
                                                                               std::uint32_t hauteur, float echelle) {
  return dessiner(cx_->scene(), largeur, hauteur, echelle);
}

void ComposantsEnImages::comparer_composants(const kit::PTheme& theme, const std::function<void(cadre::Div&)>& contenu,
                                             const std::string& nom, std::uint32_t largeur, std::uint32_t hauteur,
                                             float echelle, int images, std::chrono::nanoseconds pas) {
  app_->fixer_global(theme);
  cx_->fixer_echelle(echelle);
  for (int i = 0; i < images; ++i) {
    if (i > 0) plateforme_->deplacer_l_horloge(pas);
    dessiner_la_page(contenu, largeur, hauteur);
  }
  auto image = dessiner(cx_->scene(), largeur, hauteur, echelle);
  ASSERT_TRUE(image.has_value());
  EXPECT_TRUE(cadriciel::gpu::essai::egale_reference(
      *image, orvath::essais::racine() + "/bureau/composants/tests/references/" + nom + ".png"));
}

}  // namespace orvath::composants::essai
