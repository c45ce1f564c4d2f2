#pragma once

// The frame curves of the screens' keyed animations: each receives the
// eased progress p and says what it changes of the element's style
// (opacity, relative offsets, size, overflow); every other style value
// stays as the element set it.
//
//   auto e = animer_apparition(std::move(carte), "carte-salle", kit::PMotion::springy(...),
//                              {.dy = 10, .fondu = true}, app);
//
// Pure, except `animer_apparition` (reads the theme).

#include <cstddef>
#include <optional>
#include <string>

#include "cadriciel/cadre/app/application.hpp"
#include "cadriciel/cadre/elements/element.hpp"
#include "kit/timing.hpp"

namespace orvath::composants::courbes {

// What a frame changes; none: left as the element set it.
struct Image {
  std::optional<float> opacite;
  std::optional<float> gauche;
  std::optional<float> haut;
  std::optional<float> largeur;
  std::optional<float> hauteur;
  bool debordement_cache = false;
};

// The parameters of the shared appear and exit curves.
struct Apparition {
  float dx = 0;
  float dy = 0;
  bool fondu = false;
  std::size_t premier_actif = 0;
  bool sans_mouvement = false;
};

Image entree_animee(const Apparition& a, std::size_t index, float p);
Image sortie_animee(const Apparition& a, float p);
Image descendre_en_place(bool immobile, float p);
Image glisser_vers_le_bas(bool immobile, float p);
Image replier_la_ligne(float hauteur, bool garder, float p);
Image sans_animation(float p);
Image vol_en_arc(float x0, float x1, float y0, float y1, float p);
Image onde_de_parole(float taille, float p);
Image fondu_entrant(float p);
// 0.7 at the start and end of each cycle, 1.0 in the middle.
float pulsation_de_lueur(float p);

// Wraps the element in the keyed chain that the kit's timing gives for the
// motion (the theme's reduced motion applied), `premier_actif` the chain's
// last index, its frames by `entree_animee`.
cadriciel::cadre::ElementBoite animer_apparition(cadriciel::cadre::ElementBoite element, const std::string& id,
                                                 const kit::PMotion& demande, Apparition apparition,
                                                 cadriciel::cadre::Application& app);

}  // namespace orvath::composants::courbes
