#pragma once

// The shared icon button: an icon of the program's set centred in a square
// (or round) box, plain, tinted, selected or made of glass, with a hover
// fill, a pressed look and, when it does something, a keyboard focus ring.
// Screens build a value every frame:
//
//   BoutonIcone b("fil-appeler", "phone", "Appeler");
//   b.taille = 32;
//   b.sur_clic = kit::on_click([](const Clic&, ContexteDeFenetre&, Application& app) { ... });
//   ligne->enfant(std::move(b).element());
//
// The pressed flag lives in the element state under the button's id.
// GUI thread only; the theme must be installed.

#include <optional>
#include <string>
#include <string_view>

#include "cadriciel/cadre/elements/div.hpp"
#include "cadriciel/cadre/scene/hsla.hpp"
#include "kit/rappels.hpp"
#include "kit/theme.hpp"

namespace orvath::composants {

using cadriciel::cadre::Hsla;

// An icon of the program's set ("icons/<nom>.svg") at a size, in a colour.
cadriciel::cadre::ElementBoite icone(std::string_view nom, float taille, Hsla couleur);

enum class EtatDeBascule : std::uint8_t { non, oui, sans };

struct CouleursDeBouton {
  Hsla fond;
  Hsla icone;
};

struct BoutonIcone {
  kit::PClickHandler sur_clic;
  std::string icone;
  std::string libelle;
  std::string id;
  float taille = 32;
  float echelle = 1;
  std::optional<CouleursDeBouton> couleurs;
  bool rond = false;
  bool choisi = false;
  bool verre = false;
  bool teinte = false;
  EtatDeBascule bascule = EtatDeBascule::sans;

  BoutonIcone(std::string id_, std::string icone_, std::string libelle_)
      : icone(std::move(icone_)), libelle(std::move(libelle_)), id(std::move(id_)) {}

  cadriciel::cadre::ElementBoite element() &&;
};

// The three colours of a button in a theme: its fill, its hover fill and
// its icon colour, by the first row that matches (custom colours, selected
// and tinted, selected, tinted without glass, otherwise).
struct TeintesDeBouton {
  Hsla fond;
  Hsla survol;
  Hsla icone;
};
TeintesDeBouton teintes_de_bouton(const BoutonIcone& b, const kit::PTheme& theme);

// The icon's side: scale × min(size / 2, 18).
inline float cote_de_l_icone(float taille, float echelle) { return echelle * std::min(taille / 2, 18.0f); }
// The corner radius: (round ? size / 2 : 8) × scale.
inline float rayon_du_bouton(float taille, float echelle, bool rond) { return (rond ? taille / 2 : 8.0f) * echelle; }

}  // namespace orvath::composants
