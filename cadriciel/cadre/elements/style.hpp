#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cadriciel/cadre/mise_en_page/style_de_mise_en_page.hpp"
#include "cadriciel/cadre/scene/couleur.hpp"
#include "cadriciel/cadre/scene/scene.hpp"
#include "cadriciel/cadre/scene/style_de_texte.hpp"
#include "cadriciel/plateforme/fenetre.hpp"

namespace orvath::cadriciel::cadre {

// A length as a style writes it: automatic, pixels, rem (times the
// window's root font size) or a percentage of the containing block.
struct Dimension {
  enum class Unite : std::uint8_t { automatique, pixels, rem, pourcent };
  Unite unite = Unite::automatique;
  float valeur = 0;

  static constexpr Dimension automatique() { return {}; }
  static constexpr Dimension px(float v) { return {Unite::pixels, v}; }
  static constexpr Dimension rem(float v) { return {Unite::rem, v}; }
  static constexpr Dimension pourcent(float v) { return {Unite::pourcent, v}; }
  constexpr Longueur resoudre(float taille_rem) const {
    switch (unite) {
      case Unite::pixels: return Longueur::px(valeur);
      case Unite::rem: return Longueur::px(valeur * taille_rem);
      case Unite::pourcent: return Longueur::fraction(valeur / 100.0f);
      case Unite::automatique: break;
    }
    return Longueur::automatique();
  }
  // Pixels, percentages counting as 0 (for a property whose percentages
  // refer to something else, e.g. a font size to the inherited one).
  constexpr float pixels(float taille_rem) const {
    return unite == Unite::pixels ? valeur : unite == Unite::rem ? valeur * taille_rem : 0.0f;
  }
  friend constexpr bool operator==(const Dimension&, const Dimension&) = default;
};

// A box shadow: offset, blur radius and spread, as CSS draws them; an
// inset one lies inside the box, over its background and under its
// children.
struct OmbreDeBoite {
  Couleur couleur;
  float decalage_x = 0;
  float decalage_y = 0;
  float flou = 0;
  float etalement = 0;
  bool interieure = false;
  friend bool operator==(const OmbreDeBoite&, const OmbreDeBoite&) = default;
};

// The text properties an element changes for its subtree; the rest is
// inherited.
struct RaffinementDeTexte {
  std::optional<std::string> famille{};
  std::optional<Dimension> taille{};
  std::optional<float> hauteur_de_ligne{};
  std::optional<std::uint16_t> graisse{};
  std::optional<bool> italique{};
  std::optional<Couleur> couleur{};
  bool est_vide() const { return !famille && !taille && !hauteur_de_ligne && !graisse && !italique && !couleur; }
  void appliquer(StyleDeTexte& s, float taille_rem) const;
};

// `bloc` stacks children vertically at full width, as normal flow does
// (without margin collapsing); children of a block never shrink.
enum class ModeDAffichage : std::uint8_t { flex, bloc, aucun };

// The whole style of a `div`: its box in the layout and how it is painted.
struct Style {
  ModeDAffichage affichage = ModeDAffichage::flex;
  Positionnement positionnement = Positionnement::relatif;
  DirectionFlex direction = DirectionFlex::ligne;
  RetourALaLigne retour = RetourALaLigne::sans;
  Justification justification = Justification::debut;
  Alignement alignement_des_elements = Alignement::etirer;
  std::optional<Alignement> alignement_propre;
  AlignementDesLignes alignement_des_lignes = AlignementDesLignes::etirer;
  Debordement debordement = Debordement::visible;
  float croissance = 0;
  float retrecissement = 1;
  Dimension base;
  Dimension largeur;
  Dimension hauteur;
  Dimension largeur_min;
  Dimension hauteur_min;
  Dimension largeur_max;
  Dimension hauteur_max;
  Cotes<Dimension> marges{Dimension::px(0), Dimension::px(0), Dimension::px(0), Dimension::px(0)};
  Cotes<Dimension> remplissage{Dimension::px(0), Dimension::px(0), Dimension::px(0), Dimension::px(0)};
  Cotes<float> bordures;
  Cotes<Dimension> encarts;
  Dimension ecart_colonnes = Dimension::px(0);
  Dimension ecart_lignes = Dimension::px(0);

  std::optional<Couleur> fond;
  // When present, fills the box in place of `fond`.
  std::optional<Degrade> degrade;
  Couleur couleur_de_bordure;
  Coins rayons;
  std::vector<OmbreDeBoite> ombres;
  float opacite = 1;
  std::optional<plateforme::Curseur> curseur;
  RaffinementDeTexte texte;

  // The box for the layout engine; `dans_un_bloc` when the parent is a
  // block.
  StyleDeMiseEnPage mise_en_page(float taille_rem, bool dans_un_bloc) const;
};

// A change of style in a state (hover, pressed, focused, group hover).
// Applied when painting: only the painted properties (colours, borders'
// colour, shadows, opacity, cursor, text colour) take effect, the box
// stays as laid out so a hover never moves the layout under the pointer.
using RaffinementDeStyle = std::function<void(Style&)>;

}  // namespace orvath::cadriciel::cadre
