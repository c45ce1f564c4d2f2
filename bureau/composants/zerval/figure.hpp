#pragma once

// The assistant's mascot: a drop-shaped flame (or, when the user lets it
// follow the seasons, a season shape) with two big eyes, a halo and the sign
// of its attitude. Each combination of look, attitude, mouth and size is
// written once as SVG, kept in the thread's picture cache and shared.
//
//   auto image = dessin_zerval(lire_forme_veyla(texte_publie), Attitude::Ecoute, false, 48);
//   // image->largeur() == 40, image->hauteur() == 41

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bureau/composants/zerval/images.hpp"
#include "bureau/composants/zerval/saisons.hpp"

namespace orvath::composants::zerval {

enum class Attitude : std::uint8_t {
  Repos = 0,
  Ecoute = 1,
  Reflechit = 2,
  Contente = 3,
  Alerte = 4,
  Somnole = 5,
  Dort = 6,
};

std::string_view nom_d_attitude(Attitude a);
std::string_view nom_de_saison(Saison s);

// "zerval-{None | Some(Saison)}-{Attitude}-{parle}-{taille × 4 rounded}".
std::string cle_zerval(std::optional<Saison> saison, Attitude attitude, bool parle, float taille);
// The picture's SVG text, taille·200/240 × taille·205/240.
std::string svg_zerval(std::optional<Saison> saison, Attitude attitude, bool parle, float taille);
// The picture from the thread's cache.
std::shared_ptr<const ImageSvg> dessin_zerval(std::optional<Saison> saison, Attitude attitude, bool parle, float taille);

// The state key the season look is published under, and its reading:
// "spring", "summer", "autumn", "winter" give a season, anything else none.
inline constexpr std::string_view cle_de_forme_veyla = "veyla.forme";
std::optional<Saison> lire_forme_veyla(std::optional<std::string_view> texte_publie);

}  // namespace orvath::composants::zerval
