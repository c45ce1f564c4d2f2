#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cadriciel/plateforme/boucle.hpp"
#include "cadriciel/plateforme/clavier_xkb.hpp"
#include "cadriciel/plateforme/fenetre.hpp"
#include "cadriciel/plateforme/plateforme.hpp"

struct wl_display;
struct wl_registry;
struct wl_compositor;
struct wl_seat;
struct wl_shm;
struct wl_output;
struct wl_pointer;
struct wl_keyboard;
struct wl_surface;
struct wl_cursor_theme;
struct xdg_wm_base;
struct zxdg_decoration_manager_v1;
struct wl_data_device_manager;
struct zwp_text_input_manager_v3;
struct zwp_primary_selection_device_manager_v1;

namespace orvath::cadriciel::plateforme::wayland {

class FenetreWayland;

// One output (a display) as the compositor describes it.
struct SortieWayland {
  wl_output* sortie = nullptr;
  std::uint32_t nom_global = 0;
  std::string nom;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t largeur = 0;   // device pixels of the current mode
  std::int32_t hauteur = 0;
  std::int32_t echelle = 1;
};

// What the Wayland platform's parts share: the connection, the globals it
// bound, the seat's devices and their state, the open windows and the loop.
// Lives on the GUI thread.
struct ContexteWayland {
  wl_display* affichage = nullptr;
  wl_registry* registre = nullptr;
  wl_compositor* compositeur = nullptr;
  xdg_wm_base* bureau = nullptr;
  wl_shm* shm = nullptr;
  wl_seat* siege = nullptr;
  std::uint32_t version_du_siege = 0;
  zxdg_decoration_manager_v1* decorations = nullptr;
  wl_data_device_manager* gestionnaire_de_donnees = nullptr;
  zwp_text_input_manager_v3* gestionnaire_de_saisie = nullptr;
  zwp_primary_selection_device_manager_v1* gestionnaire_de_primaire = nullptr;
  std::vector<std::unique_ptr<SortieWayland>> sorties;

  wl_pointer* pointeur = nullptr;
  wl_keyboard* clavier_wl = nullptr;
  std::optional<ClavierXkb> clavier;
  // Key repeat as the compositor asks it: characters a second (0: keys do
  // not repeat) and the delay before the first repeat.
  std::int32_t repetitions_par_seconde = 25;
  std::int32_t delai_de_repetition_ms = 600;

  wl_cursor_theme* theme_de_curseurs = nullptr;
  wl_surface* surface_du_curseur = nullptr;
  std::uint32_t serie_d_entree_du_pointeur = 0;

  std::unique_ptr<Boucle> boucle;
  Apparence apparence = Apparence::claire;

  std::map<wl_surface*, FenetreWayland*> fenetres;
  FenetreWayland* fenetre_au_clavier = nullptr;
  FenetreWayland* fenetre_au_pointeur = nullptr;
  // The serial of the last button press, which a move or a resize must
  // name, and of the last input event, which taking the clipboard names.
  std::uint32_t serie_du_dernier_appui = 0;
  std::uint32_t serie_de_la_derniere_entree = 0;

  FenetreWayland* fenetre(wl_surface* s) const {
    const auto it = fenetres.find(s);
    return it == fenetres.end() ? nullptr : it->second;
  }
  // Tells the compositor's input method that the focused text input
  // changed (set when it offers one).
  std::function<void()> actualiser_la_saisie;
  // Shows the cursor of the window under the pointer.
  void appliquer_curseur(Curseur curseur);
};

}  // namespace orvath::cadriciel::plateforme::wayland
