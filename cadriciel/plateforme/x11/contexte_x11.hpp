#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cadriciel/plateforme/boucle.hpp"
#include "cadriciel/plateforme/fenetre.hpp"
#include "cadriciel/plateforme/plateforme.hpp"
#include "cadriciel/plateforme/x11/atomes.hpp"
#include "cadriciel/plateforme/x11/clavier_x11.hpp"
#include "cadriciel/plateforme/x11/curseurs_x11.hpp"

namespace orvath::cadriciel::plateforme::x11 {

class FenetreX11;

// Frees an xcb reply or event.
struct LibererXcb {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reponse = std::unique_ptr<T, LibererXcb>;

// A visual that windows are created with, its depth and its colormap.
struct VisuelX11 {
  xcb_visualid_t id = 0;
  std::uint8_t profondeur = 0;
  xcb_colormap_t palette = 0;
};

// What the X11 platform's parts share: the connection and its screen, the
// visuals, the keyboard, the cursors, the open windows and the loop.
// Lives on the GUI thread.
struct ContexteX11 {
  xcb_connection_t* connexion = nullptr;
  int numero_ecran = 0;
  xcb_screen_t* ecran = nullptr;
  // Opaque windows take the screen's own visual: an alpha channel would
  // gain them nothing, cost a compositor a blend, and a 32-bit window
  // refuses the images of the screen's depth that software presentation
  // puts into it. Windows with a transparent background take the 32-bit
  // TrueColor visual, with a colormap of its own; the screen's visual when
  // the server has none.
  VisuelX11 visuel_opaque;
  std::optional<VisuelX11> visuel_argb;
  const VisuelX11& visuel_pour(Fond fond) const {
    return fond == Fond::transparent && visuel_argb ? *visuel_argb : visuel_opaque;
  }
  Atomes atomes{};
  std::optional<ClavierX11> clavier;
  std::unique_ptr<CurseursX11> curseurs;
  std::unique_ptr<Boucle> boucle;
  double echelle = 1.0;
  bool randr = false;
  std::uint8_t premier_evenement_randr = 0;
  // The window that owns the selections and receives their transfers.
  xcb_window_t fenetre_auxiliaire = 0;

  // The desktop's light or dark choice, from its settings manager.
  Apparence apparence = Apparence::claire;
  xcb_atom_t selection_des_reglages = XCB_NONE;  // _XSETTINGS_S<screen>
  xcb_window_t gestionnaire_des_reglages = XCB_NONE;

  std::map<xcb_window_t, FenetreX11*> fenetres;
  xcb_window_t fenetre_au_clavier = 0;
  xcb_timestamp_t dernier_horodatage = XCB_CURRENT_TIME;

  // Events read while waiting for a particular one (a selection transfer);
  // handled in order at the next drain.
  std::deque<Reponse<xcb_generic_event_t>> mis_de_cote;

  // Sends requests and waits for the first event that `voulu` accepts, up
  // to `delai`; other events are set aside. None on time-out or a broken
  // connection.
  Reponse<xcb_generic_event_t> attendre_evenement(const std::function<bool(const xcb_generic_event_t*)>& voulu,
                                                   std::chrono::milliseconds delai);
  // Handles one selection request at once, even while waiting.
  std::function<void(const xcb_generic_event_t*)> servir_selection;

  FenetreX11* fenetre(xcb_window_t id) const {
    const auto it = fenetres.find(id);
    return it == fenetres.end() ? nullptr : it->second;
  }
};

}  // namespace orvath::cadriciel::plateforme::x11
