#pragma once
// Test support for the kit's controls: a page of controls drawn offscreen
// on Vulkan with the real text system (compared with reference images),
// or on the headless platform for interaction tables.

#include <functional>
#include <memory>
#include <string>

#include "cadriciel/cadre/app/actifs.hpp"
#include "cadriciel/cadre/elements/div.hpp"
#include "cadriciel/plateforme/essai/plateforme_essai.hpp"
#include "kit/correctifs/rendu_gpu/rendu_du_cadre.hpp"
#include "kit/correctifs/rendu_gpu/tests/soutien/hors_ecran.hpp"
#include "kit/theme.hpp"

namespace orvath::kit::essai {

namespace cadre = cadriciel::cadre;

// A box of a given size at a given place, absolutely positioned.
std::unique_ptr<cadre::Div> place(float x, float y, std::optional<float> l = {}, std::optional<float> h = {});

// The kit's icons by path, as the program's asset source serves them.
std::unique_ptr<cadre::SourceDActifs> icones_du_kit_par_chemin();

// The renderer's text system as the frame's.
using TexteDuRendu = rendu_gpu::TexteDuTraducteur;

// Frames of a page on the theme's ground, drawn offscreen and compared with
// "kit/tests/references/<nom>.png". The frame's clock is the test
// platform's.
class ControlesEnImages : public rendu_gpu::essai::RenduHorsEcran {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Draws the page (`contenu` adds to a backdrop of the theme's ground) at
  // that size, `images` frames in a row, and compares the last.
  void comparer(const PTheme& theme, const std::function<void(cadre::Div&)>& contenu, const std::string& nom,
                std::uint32_t largeur, std::uint32_t hauteur, int images = 1);
  // One frame of the page, without comparing.
  void dessiner_la_page(const std::function<void(cadre::Div&)>& contenu, std::uint32_t largeur,
                        std::uint32_t hauteur);

  std::unique_ptr<cadriciel::plateforme::essai::PlateformeEssai> plateforme_;
  std::unique_ptr<cadre::Application> app_;
  cadre::CarteDesTouches carte_;
  cadre::ArbreDeDispatch dispatch_{carte_};
  std::unique_ptr<TexteDuRendu> systeme_;
  std::unique_ptr<cadre::SourceDActifs> actifs_;
  std::unique_ptr<cadre::ContexteDeFenetre> cx_;
  std::unique_ptr<cadre::Div> page_;
  // A headless window whose decorations the header asks for.
  std::unique_ptr<cadriciel::plateforme::Fenetre> fenetre_;
};

}  // namespace orvath::kit::essai
