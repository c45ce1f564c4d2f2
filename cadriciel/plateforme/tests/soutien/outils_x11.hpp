#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "cadriciel/plateforme/plateforme.hpp"
#include "cadriciel/plateforme/x11/plateforme_x11.hpp"

namespace orvath::cadriciel::plateforme::essais {

// The display of the test run (scripts/tester starts one), none when
// DISPLAY is unset.
std::optional<std::string> affichage_du_test();

// Opens the X11 platform on a test display. An X server without -noreset
// drops the connections that arrive while it resets after its last client
// left: the test program keeps one idle connection of its own to each
// display so that never happens between its tests, and retries for a
// moment when another program's exit caused a reset.
std::expected<std::unique_ptr<x11::PlateformeX11>, Erreur> ouvrir_x11(const std::string& affichage);

// Window options with a title, a size and, when given, an origin.
inline OptionsDeFenetre options_de_fenetre(std::string titre, Taille taille, std::optional<Point> origine = {}) {
  OptionsDeFenetre o;
  o.titre = std::move(titre);
  o.taille = taille;
  o.origine = origine;
  return o;
}

// Turns the loop until `fini` holds or `delai` passes; returns `fini()`.
bool pomper(Plateforme& p, const std::function<bool()>& fini,
            std::chrono::milliseconds delai = std::chrono::seconds(5));

// What xwininfo says of a window (0: the root window).
struct InfoFenetre {
  std::string titre;
  int x = 0;
  int y = 0;
  int largeur = 0;
  int hauteur = 0;
  int profondeur = 0;
};
std::optional<InfoFenetre> xwininfo(const std::string& affichage, std::uint32_t fenetre);

}  // namespace orvath::cadriciel::plateforme::essais
