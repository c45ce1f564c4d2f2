#pragma once

// The program's look, chosen by the user in the settings and kept by the
// core as the appearance settings: the core's answer to "apparence.app"
// becomes the kit's theme global. Light or dark, or the system's appearance
// for the mode "systeme"; a coloured ground from the user's colours, a
// catalogue ground or the black one; the palette of surfaces; the colour of
// the user's message bubbles; a gold tint for the gold ambiances.
//
//   suivre_apparence_systeme(sombre, explicite, app);   // the window frame, at start
//   suivre_la_fenetre(fenetre, app);                    // follows a window unless imposed
//   appliquer_theme_app(app);                           // after each change of the settings
//
// `appliquer_theme_app` compares its inputs with those of the last build
// and changes nothing when they are equal. All of it runs on the GUI thread.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cadriciel/cadre/app/application.hpp"
#include "cadriciel/cadre/app/fenetre_du_cadre.hpp"
#include "kit/theme.hpp"

namespace orvath::ecrans::theme_app {

using cadriciel::cadre::Application;

// How this module asks the core: the models object's cached request,
// installed as a global once the models exist (until then nothing is
// built). Answers the JSON text of the answer.
struct RequetesDuTheme {
  std::function<std::string(const std::string& nom, const std::string& arguments)> demander;
};

// The colour of the user's message bubbles (0xRRGGBB); empty: each mode's
// default.
struct CouleurDeBulle {
  std::optional<std::uint32_t> couleur;
};

// A ground another screen imposes over the appearance's own.
struct SolImpose {
  struct Sol {
    std::string nom;
    std::vector<std::uint32_t> couleurs;
  };
  std::optional<Sol> sol;
};

// What a theme was built from; equal inputs build the same theme.
struct EntreesDuTheme {
  std::vector<std::uint32_t> couleurs_du_sol;
  bool sol_sombre = false;
  std::optional<std::array<std::uint32_t, 5>> palette;
  bool mode_sombre = false;
  std::optional<std::string> nom_du_sol;
  std::vector<std::uint32_t> liste_du_sol;
  bool teinte_or = false;
  friend bool operator==(const EntreesDuTheme&, const EntreesDuTheme&) = default;
};

// Notified to run `appliquer_theme_app` again.
struct Ecouteur {};

struct Habillage {
  std::optional<EntreesDuTheme> dernieres;
  std::optional<cadriciel::cadre::Entite<Ecouteur>> ecouteur;
  bool systeme_sombre = false;
  bool systeme_explicite = false;
};

// A colour text: an unsigned 32-bit number in base 16, an optional leading
// "+", no "#", at least one digit, no overflow; bits above 23 ignored.
std::optional<std::uint32_t> lire_couleur(std::string_view texte);

// The ground of a list of colours (0xRRGGBB), light or dark.
kit::PGroundSpec sol_depuis_couleurs(const std::string& nom, const std::vector<std::uint32_t>& couleurs, bool sombre);
// The fixed black ground.
kit::PGroundSpec sol_noir();

// Raises the opacity of the theme's text colours (and, on a ground of the
// user's, the veil) until they read at 4.5 on the ground under the glass.
void ajuster_contraste(kit::PTheme& theme);

void appliquer_theme_app(Application& app);

// Records the system appearance: an appearance that is not explicit (the
// window's) never overrides an explicit one (the desktop's colour scheme,
// or a dark mode imposed on the command line). The first call makes the
// module's state. Then applies the theme.
void suivre_apparence_systeme(bool sombre, bool explicite, Application& app);
// The same, as the screens name it: a dark flag and an imposed mark.
inline void fixer_theme_sombre(bool sombre, bool impose, Application& app) {
  suivre_apparence_systeme(sombre, impose, app);
}

// Follows the window's appearance while no explicit scheme is known. The
// kit's own observer (`kit::follow_window_appearance`) is not set on such a
// window: it would undo an imposed scheme.
void suivre_la_fenetre(cadriciel::cadre::FenetreDuCadre& fenetre, Application& app);

}  // namespace orvath::ecrans::theme_app
