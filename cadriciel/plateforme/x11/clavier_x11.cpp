#include "cadriciel/plateforme/x11/clavier_x11.hpp"

#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <array>
#include <cstdlib>
#include <string>
#include <utility>

namespace orvath::cadriciel::plateforme::x11 {

namespace {

// The XKB events share this head.
struct TeteXkb {
  std::uint8_t response_type;
  std::uint8_t xkbType;
  std::uint16_t sequence;
  xcb_timestamp_t time;
  std::uint8_t deviceID;
};

}  // namespace

std::expected<ClavierX11, Erreur> ClavierX11::ouvrir(xcb_connection_t* connexion) {
  auto xkb = ClavierXkb::creer();
  if (!xkb) return std::unexpected(xkb.error());
  ClavierX11 c(std::move(*xkb));
  c.connexion_ = connexion;
  if (!xkb_x11_setup_xkb_extension(connexion, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                   XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &c.premier_evenement_,
                                   nullptr))
    return std::unexpected(Erreur{"l'extension clavier XKB du serveur X manque"});
  c.peripherique_ = xkb_x11_get_core_keyboard_device_id(connexion);
  if (c.peripherique_ < 0) return std::unexpected(Erreur{"le clavier du serveur X est introuvable"});
  if (auto r = c.reconstruire(); !r) return std::unexpected(r.error());
  c.reconstructions_ = 0;

  const std::uint16_t evenements = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                                   XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
  const std::uint16_t parties = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                                XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS |
                                XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS |
                                XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
  xcb_xkb_select_events(connexion, static_cast<xcb_xkb_device_spec_t>(c.peripherique_), evenements, 0, evenements,
                        parties, parties, nullptr);
  // Held keys repeat as presses only, so a repeat is told from a new press.
  const std::uint32_t repetition = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
  auto cookie = xcb_xkb_per_client_flags(connexion, static_cast<xcb_xkb_device_spec_t>(c.peripherique_), repetition,
                                         repetition, 0, 0, 0);
  std::free(xcb_xkb_per_client_flags_reply(connexion, cookie, nullptr));
  return c;
}

std::expected<void, Erreur> ClavierX11::reconstruire() {
  xkb_keymap* carte =
      xkb_x11_keymap_new_from_device(xkb_.contexte(), connexion_, peripherique_, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (carte == nullptr) return std::unexpected(Erreur{"la disposition du clavier n'a pas pu être lue"});
  xkb_state* etat = xkb_x11_state_new_from_device(carte, connexion_, peripherique_);
  if (etat == nullptr) {
    xkb_keymap_unref(carte);
    return std::unexpected(Erreur{"l'état du clavier n'a pas pu être lu"});
  }
  xkb_.remplacer_carte(carte, etat);
  ++reconstructions_;
  return {};
}

bool ClavierX11::traiter_evenement(const xcb_generic_event_t* evenement) {
  const auto* tete = reinterpret_cast<const TeteXkb*>(evenement);
  if (tete->deviceID != peripherique_) return false;
  switch (tete->xkbType) {
    case XCB_XKB_NEW_KEYBOARD_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_xkb_new_keyboard_notify_event_t*>(evenement);
      if (e->changed & XCB_XKB_NKN_DETAIL_KEYCODES) (void)reconstruire();
      return false;
    }
    case XCB_XKB_MAP_NOTIFY:
      // A keymap that can no longer be read keeps the previous one.
      (void)reconstruire();
      return false;
    case XCB_XKB_STATE_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(evenement);
      return xkb_.mettre_a_jour(e->baseMods, e->latchedMods, e->lockedMods,
                                static_cast<std::uint32_t>(e->baseGroup), static_cast<std::uint32_t>(e->latchedGroup),
                                e->lockedGroup);
    }
    default:
      return false;
  }
}

}  // namespace orvath::cadriciel::plateforme::x11
