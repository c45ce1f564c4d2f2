#include "cadriciel/plateforme/x11/curseurs_x11.hpp"

#include <xcb/xcb_cursor.h>

#include <array>

namespace orvath::cadriciel::plateforme::x11 {

namespace {

// Theme names first, then the core cursor font's names.
using Noms = std::array<const char*, 3>;
Noms noms(Curseur c) {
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

}  // namespace

CurseursX11::CurseursX11(xcb_connection_t* connexion, xcb_screen_t* ecran) : connexion_(connexion), ecran_(ecran) {
  if (xcb_cursor_context_new(connexion_, ecran_, &contexte_) < 0) contexte_ = nullptr;
}

CurseursX11::~CurseursX11() {
  for (auto& c : charges_)
    if (c && *c != XCB_CURSOR_NONE) xcb_free_cursor(connexion_, *c);
  if (contexte_) xcb_cursor_context_free(contexte_);
}

xcb_cursor_t CurseursX11::curseur_cache() {
  // An empty 1 × 1 bitmap for both shape and mask.
  const xcb_pixmap_t image = xcb_generate_id(connexion_);
  xcb_create_pixmap(connexion_, 1, image, ecran_->root, 1, 1);
  const xcb_cursor_t c = xcb_generate_id(connexion_);
  xcb_create_cursor(connexion_, c, image, image, 0, 0, 0, 0, 0, 0, 0, 0);
  xcb_free_pixmap(connexion_, image);
  return c;
}

xcb_cursor_t CurseursX11::curseur(Curseur c) {
  auto& place = charges_[static_cast<std::size_t>(c)];
  if (place) return *place;
  xcb_cursor_t trouve = XCB_CURSOR_NONE;
  if (c == Curseur::cache) {
    trouve = curseur_cache();
  } else if (contexte_) {
    for (const char* nom : noms(c)) {
      if (nom == nullptr) break;
      trouve = xcb_cursor_load_cursor(contexte_, nom);
      if (trouve != XCB_CURSOR_NONE) break;
    }
  }
  place = trouve;
  return trouve;
}

}  // namespace orvath::cadriciel::plateforme::x11
