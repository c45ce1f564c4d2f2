#pragma once

#include <xcb/xcb.h>

#include <array>
#include <optional>

#include "cadriciel/plateforme/fenetre.hpp"

struct xcb_cursor_context_t;

namespace orvath::cadriciel::plateforme::x11 {

// The pointer shapes, loaded from the cursor theme by their usual names,
// falling back to the core cursor font; each is loaded once.
class CurseursX11 {
 public:
  CurseursX11(xcb_connection_t* connexion, xcb_screen_t* ecran);
  ~CurseursX11();
  CurseursX11(const CurseursX11&) = delete;
  CurseursX11& operator=(const CurseursX11&) = delete;

  // XCB_CURSOR_NONE when no shape of that kind exists: the window then
  // keeps its parent's cursor.
  xcb_cursor_t curseur(Curseur c);

 private:
  xcb_cursor_t curseur_cache();

  xcb_connection_t* connexion_;
  xcb_screen_t* ecran_;
  xcb_cursor_context_t* contexte_ = nullptr;
  std::array<std::optional<xcb_cursor_t>, 14> charges_{};
};

}  // namespace orvath::cadriciel::plateforme::x11
