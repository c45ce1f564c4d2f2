#include "cadriciel/plateforme/x11/atomes.hpp"

#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <fmt/format.h>

namespace orvath::cadriciel::plateforme::x11 {

std::expected<Atomes, Erreur> interner_atomes(xcb_connection_t* connexion) {
  Atomes a{};
  struct Entree {
    std::string_view nom;
    xcb_atom_t* cible;
  };
  const std::array entrees = {
      Entree{"WM_PROTOCOLS", &a.WM_PROTOCOLS},
      Entree{"WM_DELETE_WINDOW", &a.WM_DELETE_WINDOW},
      Entree{"WM_CHANGE_STATE", &a.WM_CHANGE_STATE},
      Entree{"WM_STATE", &a.WM_STATE},
      Entree{"_NET_WM_PING", &a._NET_WM_PING},
      Entree{"_NET_WM_NAME", &a._NET_WM_NAME},
      Entree{"_NET_WM_PID", &a._NET_WM_PID},
      Entree{"_NET_WM_ICON", &a._NET_WM_ICON},
      Entree{"_NET_WM_STATE", &a._NET_WM_STATE},
      Entree{"_NET_WM_STATE_MAXIMIZED_VERT", &a._NET_WM_STATE_MAXIMIZED_VERT},
      Entree{"_NET_WM_STATE_MAXIMIZED_HORZ", &a._NET_WM_STATE_MAXIMIZED_HORZ},
      Entree{"_NET_WM_STATE_HIDDEN", &a._NET_WM_STATE_HIDDEN},
      Entree{"_NET_WM_STATE_FULLSCREEN", &a._NET_WM_STATE_FULLSCREEN},
      Entree{"_NET_WM_STATE_FOCUSED", &a._NET_WM_STATE_FOCUSED},
      Entree{"_NET_WM_MOVERESIZE", &a._NET_WM_MOVERESIZE},
      Entree{"_NET_WM_WINDOW_TYPE", &a._NET_WM_WINDOW_TYPE},
      Entree{"_NET_WM_WINDOW_TYPE_NORMAL", &a._NET_WM_WINDOW_TYPE_NORMAL},
      Entree{"_NET_WM_USER_TIME", &a._NET_WM_USER_TIME},
      Entree{"_NET_ACTIVE_WINDOW", &a._NET_ACTIVE_WINDOW},
      Entree{"_NET_FRAME_EXTENTS", &a._NET_FRAME_EXTENTS},
      Entree{"_GTK_FRAME_EXTENTS", &a._GTK_FRAME_EXTENTS},
      Entree{"_GTK_EDGE_CONSTRAINTS", &a._GTK_EDGE_CONSTRAINTS},
      Entree{"_MOTIF_WM_HINTS", &a._MOTIF_WM_HINTS},
      Entree{"UTF8_STRING", &a.UTF8_STRING},
      Entree{"CLIPBOARD", &a.CLIPBOARD},
      Entree{"TARGETS", &a.TARGETS},
      Entree{"TEXT", &a.TEXT},
      Entree{"INCR", &a.INCR},
      Entree{"text/plain;charset=utf-8", &a.TEXT_PLAIN_UTF8},
      Entree{"ORVATH_SELECTION", &a.ORVATH_SELECTION},
      Entree{"RESOURCE_MANAGER", &a.RESOURCE_MANAGER},
      Entree{"MANAGER", &a.MANAGER},
      Entree{"_XSETTINGS_SETTINGS", &a._XSETTINGS_SETTINGS},
  };
  std::array<xcb_intern_atom_cookie_t, entrees.size()> demandes;
  for (std::size_t i = 0; i < entrees.size(); ++i)
    demandes[i] = xcb_intern_atom(connexion, 0, static_cast<std::uint16_t>(entrees[i].nom.size()), entrees[i].nom.data());
  bool echec = false;
  std::string_view premier_echec;
  for (std::size_t i = 0; i < entrees.size(); ++i) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(connexion, demandes[i], nullptr);
    if (r == nullptr) {
      if (!echec) premier_echec = entrees[i].nom;
      echec = true;
      continue;
    }
    *entrees[i].cible = r->atom;
    std::free(r);
  }
  if (echec) return std::unexpected(Erreur{fmt::format("l'atome X « {} » n'a pas pu être obtenu", premier_echec)});
  return a;
}

}  // namespace orvath::cadriciel::plateforme::x11
