#pragma once

#include <xcb/xcb.h>

#include <expected>

#include "cadriciel/plateforme/erreur.hpp"

namespace orvath::cadriciel::plateforme::x11 {

// The atoms the backend uses, interned once per connection.
struct Atomes {
  xcb_atom_t WM_PROTOCOLS;
  xcb_atom_t WM_DELETE_WINDOW;
  xcb_atom_t WM_CHANGE_STATE;
  xcb_atom_t WM_STATE;
  xcb_atom_t _NET_WM_PING;
  xcb_atom_t _NET_WM_NAME;
  xcb_atom_t _NET_WM_PID;
  xcb_atom_t _NET_WM_ICON;
  xcb_atom_t _NET_WM_STATE;
  xcb_atom_t _NET_WM_STATE_MAXIMIZED_VERT;
  xcb_atom_t _NET_WM_STATE_MAXIMIZED_HORZ;
  xcb_atom_t _NET_WM_STATE_HIDDEN;
  xcb_atom_t _NET_WM_STATE_FULLSCREEN;
  xcb_atom_t _NET_WM_STATE_FOCUSED;
  xcb_atom_t _NET_WM_MOVERESIZE;
  xcb_atom_t _NET_WM_WINDOW_TYPE;
  xcb_atom_t _NET_WM_WINDOW_TYPE_NORMAL;
  xcb_atom_t _NET_WM_USER_TIME;
  xcb_atom_t _NET_ACTIVE_WINDOW;
  xcb_atom_t _NET_FRAME_EXTENTS;
  xcb_atom_t _GTK_FRAME_EXTENTS;
  xcb_atom_t _GTK_EDGE_CONSTRAINTS;
  xcb_atom_t _MOTIF_WM_HINTS;
  xcb_atom_t UTF8_STRING;
  xcb_atom_t CLIPBOARD;
  xcb_atom_t TARGETS;
  xcb_atom_t TEXT;
  xcb_atom_t INCR;
  xcb_atom_t TEXT_PLAIN_UTF8;
  xcb_atom_t ORVATH_SELECTION;
  xcb_atom_t RESOURCE_MANAGER;
  xcb_atom_t MANAGER;
  xcb_atom_t _XSETTINGS_SETTINGS;
};

std::expected<Atomes, Erreur> interner_atomes(xcb_connection_t* connexion);

}  // namespace orvath::cadriciel::plateforme::x11
