#pragma once

#include <cstdint>
#include <optional>

namespace orvath::cadriciel::cadre {

// A length of the layout style: automatic, in pixels, or a percentage of
// the containing block's matching size (a fraction: 0.5 is 50 %).
// Lengths in rem are turned into pixels by the style builder before
// layout.
struct Longueur {
  enum class Unite : std::uint8_t { automatique, pixels, fraction };
  Unite unite = Unite::automatique;
  float valeur = 0;

  static constexpr Longueur automatique() { return {}; }
  static constexpr Longueur px(float v) { return {Unite::pixels, v}; }
  static constexpr Longueur fraction(float v) { return {Unite::fraction, v}; }
  constexpr bool est_automatique() const { return unite == Unite::automatique; }
  // Pixels, given the size a fraction refers to; none when automatic or
  // when that size is unknown.
  constexpr std::optional<float> resoudre(std::optional<float> reference) const {
    if (unite == Unite::pixels) return valeur;
    if (unite == Unite::fraction && reference) return valeur * *reference;
    return std::nullopt;
  }
  friend constexpr bool operator==(const Longueur&, const Longueur&) = default;
};

template <class T>
struct Cotes {
  T haut{};
  T droite{};
  T bas{};
  T gauche{};
  friend constexpr bool operator==(const Cotes&, const Cotes&) = default;
};

enum class Affichage : std::uint8_t { flex, aucun };
enum class Positionnement : std::uint8_t { relatif, absolu };
enum class DirectionFlex : std::uint8_t { ligne, colonne, ligne_inverse, colonne_inverse };
enum class RetourALaLigne : std::uint8_t { sans, avec, inverse };
enum class Justification : std::uint8_t { debut, fin, centre, espace_entre, espace_autour, espace_egal };
enum class Alignement : std::uint8_t { debut, fin, centre, etirer };
enum class AlignementDesLignes : std::uint8_t { debut, fin, centre, etirer, espace_entre, espace_autour, espace_egal };
enum class Debordement : std::uint8_t { visible, cache, defilement };

// The box model and flexbox properties of one node, as CSS defines them;
// sizes are border-box sizes.
struct StyleDeMiseEnPage {
  Affichage affichage = Affichage::flex;
  Positionnement positionnement = Positionnement::relatif;
  DirectionFlex direction = DirectionFlex::ligne;
  RetourALaLigne retour = RetourALaLigne::sans;
  Justification justification = Justification::debut;
  Alignement alignement_des_elements = Alignement::etirer;
  // align-self; none: the container's `alignement_des_elements`.
  std::optional<Alignement> alignement_propre;
  AlignementDesLignes alignement_des_lignes = AlignementDesLignes::etirer;
  Debordement debordement = Debordement::visible;

  float croissance = 0;
  float retrecissement = 1;
  Longueur base;  // flex-basis

  Longueur largeur;
  Longueur hauteur;
  Longueur largeur_min;  // automatic: the flex item's automatic minimum
  Longueur hauteur_min;
  Longueur largeur_max;  // automatic: none
  Longueur hauteur_max;

  // Margins may be automatic (they then take the free space); margins and
  // padding in fractions refer to the containing block's width, on every
  // side, as CSS has it (none when that width is not known yet: they then
  // count as 0). Borders are in pixels.
  Cotes<Longueur> marges{Longueur::px(0), Longueur::px(0), Longueur::px(0), Longueur::px(0)};
  Cotes<Longueur> remplissage{Longueur::px(0), Longueur::px(0), Longueur::px(0), Longueur::px(0)};
  Cotes<float> bordures;
  Cotes<Longueur> encarts;  // top, right, bottom, left of a positioned node

  // Gaps in fractions refer to the container's content box in their own
  // axis (the width for column-gap, the height for row-gap), and count as
  // 0 while that size is not definite.
  Longueur ecart_colonnes = Longueur::px(0);  // column-gap: between items side by side
  Longueur ecart_lignes = Longueur::px(0);    // row-gap: between items or lines stacked
};

}  // namespace orvath::cadriciel::cadre
