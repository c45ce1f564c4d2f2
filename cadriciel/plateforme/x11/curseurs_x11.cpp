#include "cadriciel/plateforme/x11/curseurs_x11.hpp"

#include <xcb/xcb_cursor.h>

#include <array>

#include "cadriciel/plateforme/noms_de_curseurs.hpp"

namespace orvath::cadriciel::plateforme::x11 {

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
    for (const char* nom : noms_de_curseur(c)) {
      if (nom == nullptr) break;
      trouve = xcb_cursor_load_cursor(contexte_, nom);
      if (trouve != XCB_CURSOR_NONE) break;
    }
  }
  place = trouve;
  return trouve;
}

}  // namespace orvath::cadriciel::plateforme::x11
