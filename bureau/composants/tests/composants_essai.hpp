#pragma once
// Test support for the shared components: a page drawn offscreen on Vulkan
// with the real text system, on the theme's ground, compared with
// "bureau/composants/tests/references/<nom>.png"; the models global with a
// bridge that answers from a table.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "bureau/modeles/modeles.hpp"
#include "kit/tests/controles_essai.hpp"

namespace orvath::composants::essai {

namespace cadre = cadriciel::cadre;

// A bridge whose cached reads answer from a table by request name and the
// arguments' compact text; it records what it is sent.
class PontEnTable final : public bureau::PontDesEcrans {
 public:
  std::map<std::string, donnees::ValeurRequete> reponses;
  std::vector<std::string> demandes;
  donnees::ValeurRequete demander(std::string_view nom, donnees::ValeurRequete arguments,
                                  std::span<const std::string_view> sujets) override;
  void envoyer(std::string_view nom, donnees::ValeurRequete arguments) override;
  bureau::RecepteurDeReponse demander_en_fond(std::string_view nom, donnees::ValeurRequete arguments) override;
  std::optional<std::string> texte_d_identifiant(bureau::Poignee) override { return std::nullopt; }
  std::optional<bureau::Poignee> identifiant_de_texte(std::string_view) override { return std::nullopt; }
  static std::string cle(std::string_view nom, const donnees::ValeurRequete& arguments);
};

class ComposantsEnImages : public kit::essai::ControlesEnImages {
 protected:
  // The kit's fixture, with the pseudo fonts the program carries.
  void SetUp() override;
  // Draws `images` frames of the page (the clock moved by `pas` between
  // them) at that scale and compares the last with the reference.
  void comparer_composants(const kit::PTheme& theme, const std::function<void(cadre::Div&)>& contenu,
                           const std::string& nom, std::uint32_t largeur, std::uint32_t hauteur, float echelle = 1,
                           int images = 1, std::chrono::nanoseconds pas = {});
  // The image of the page as drawn now (after `dessiner_la_page`).
  std::optional<cadriciel::gpu::essai::Image> image_de_la_page(std::uint32_t largeur, std::uint32_t hauteur,
                                                               float echelle = 1);
};

}  // namespace orvath::composants::essai
