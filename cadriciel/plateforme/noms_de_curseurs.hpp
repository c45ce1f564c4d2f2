#pragma once

#include <array>

#include "cadriciel/plateforme/fenetre.hpp"

namespace orvath::cadriciel::plateforme {

// The names a cursor theme may give a cursor: the theme's own names first,
// then the core cursor font's; none for the hidden cursor.
using NomsDeCurseur = std::array<const char*, 3>;
inline NomsDeCurseur noms_de_curseur(Curseur c) {
  switch (c) {
    case Curseur::fleche: return {"default", "left_ptr"};
    case Curseur::main: return {"pointer", "hand2"};
    case Curseur::texte: return {"text", "xterm"};
    case Curseur::croix: return {"crosshair"};
    case Curseur::deplacement: return {"move", "fleur"};
    case Curseur::interdit: return {"not-allowed", "crossed_circle", "X_cursor"};
    case Curseur::attente: return {"wait", "watch"};
    case Curseur::redim_haut_bas: return {"ns-resize", "sb_v_double_arrow"};
    case Curseur::redim_gauche_droite: return {"ew-resize", "sb_h_double_arrow"};
    case Curseur::redim_haut_gauche_bas_droite: return {"nwse-resize", "size_fdiag", "bottom_right_corner"};
    case Curseur::redim_haut_droite_bas_gauche: return {"nesw-resize", "size_bdiag", "bottom_left_corner"};
    case Curseur::saisie: return {"grab", "openhand", "hand1"};
    case Curseur::saisie_fermee: return {"grabbing", "closedhand", "fleur"};
    case Curseur::cache: return {};
  }
  return {};
}

}  // namespace orvath::cadriciel::plateforme
