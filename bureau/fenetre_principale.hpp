#pragma once

// The program's GUI: the application on the session's window system, the
// kit's theme and fonts, the nickname fonts, the desktop's motion setting,
// and the main window ("Orvath", application "orvath").
//
//   if (affichage_disponible()) statut = executer_l_interface(options, signaux);

#include <signal.h>

#include <expected>
#include <optional>
#include <string>

#include "bureau/ligne_de_commande.hpp"
#include "cadriciel/plateforme/fenetre.hpp"
#include "cadriciel/plateforme/plateforme.hpp"

namespace orvath::bureau {

// True when the environment names a Wayland compositor or an X display
// ("WAYLAND_DISPLAY" or "DISPLAY" set, not empty).
bool affichage_disponible();

// The main window's options on the given primary display: centred,
// min(1240, display width) × min(820, display height), 1240 × 820 at (0, 0)
// without a display; at least 960 × 600; neither shown nor focused when the
// program starts in the background.
cadriciel::plateforme::OptionsDeFenetre options_de_la_fenetre_principale(
    const std::optional<cadriciel::plateforme::Ecran>& ecran, bool en_arriere_plan);

// Runs the GUI on the calling thread (which becomes the GUI thread) until
// the main window is closed or one of `signaux_de_fin` arrives (they must be
// blocked in every thread). An error text when the window system, the
// renderer or the window cannot be opened: nothing is left running then.
std::expected<void, std::string> executer_l_interface(const OptionsDeDemarrage& options,
                                                      const sigset_t& signaux_de_fin);

}  // namespace orvath::bureau
