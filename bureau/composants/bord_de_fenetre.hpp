#pragma once

// Which edge or corner of a window the pointer is on, for the resize
// cursor and the resize that a press starts: a border of 10 px and corners
// of 20 px, never on a tiled side.
//
//   if (auto bord = bord_de_redimensionnement(x, y, l, h, tuilage)) ...

#include <cstdint>
#include <optional>

#include "cadriciel/plateforme/fenetre.hpp"

namespace orvath::composants {

enum class BordDeFenetre : std::uint8_t { Haut, HautDroite, Droite, BasDroite, Bas, BasGauche, Gauche, HautGauche };

std::optional<BordDeFenetre> bord_de_redimensionnement(float x, float y, float largeur, float hauteur,
                                                       const cadriciel::plateforme::Tuilage& tuilage);

}  // namespace orvath::composants
