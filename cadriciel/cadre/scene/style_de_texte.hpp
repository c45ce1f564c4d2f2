#pragma once

#include <cstdint>
#include <string>

#include "cadriciel/cadre/scene/couleur.hpp"

namespace orvath::cadriciel::cadre {

// How a run of text looks, resolved to pixels.
struct StyleDeTexte {
  std::string famille = "IBM Plex Sans";
  float taille = 14;         // font size, px
  float hauteur_de_ligne = 1.3f;  // a factor of the size
  std::uint16_t graisse = 400;
  bool italique = false;
  Couleur couleur = Couleur::rgb(0x000000);
  float hauteur_de_ligne_px() const { return taille * hauteur_de_ligne; }
  friend bool operator==(const StyleDeTexte&, const StyleDeTexte&) = default;
};

}  // namespace orvath::cadriciel::cadre
