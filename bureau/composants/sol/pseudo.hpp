#pragma once

// Styled pseudos: a name drawn in the font and colours of its profile
// appearance, with a moving shine, a breathing glow or an outline while
// the pointer is over its row, under the legibility rule (colours of too
// little contrast with the ground give way to the default name colour).
//
//   ligne->enfant(ligne_de_pseudo_stylee("ligne-pseudo-42", "Zoé", style, 12, 1, nom_c, fond_c,
//                                        survol, survol, app));
//
// The member rows use the fixed sizes of each font; the name plate of the
// member card (`pseudo_stylise`) scales a base size by the font's factor.
// The animations keep their start under the line's id followed by
// "-reflet" or "-lueur". GUI thread; the theme must be installed.

#include <cstdint>
#include <expected>
#include <span>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bureau/composants/apparence_profil.hpp"
#include "cadriciel/cadre/app/application.hpp"
#include "cadriciel/cadre/elements/element.hpp"

namespace orvath::composants {

struct PoliceAffichee {
  std::string_view famille;
  std::uint16_t graisse = 400;
  float taille = 12;  // px, for the member rows
  float facteur = 1;  // of a base size, for the name plate
  float minimum = 0;  // px, before the scale
};
PoliceAffichee police_affichee(PoliceDePseudo police);

// One layer of an effect: a colour, an opacity, a blur radius, an offset.
struct CoucheDEffet {
  std::uint32_t couleur = 0;
  float opacite = 0;
  float flou = 0;
  float x = 0;
  float y = 0;
  friend bool operator==(const CoucheDEffet&, const CoucheDEffet&) = default;
};
std::vector<CoucheDEffet> couches_de(EffetDePseudo effet, std::uint32_t c0, std::uint32_t c1);

struct Echantillon {
  float x = 0;
  float y = 0;
  float alpha = 0;
};
// One sample at full opacity below a radius of 0.5; else the centre and
// three turned rings of 8 at 0.33, 0.66 and 1 times the radius, each at
// 1 − (1 − min(0.99, max(0, 0.7 × opacity)))^0.04.
std::vector<Echantillon> echantillons_de_flou(float opacite, float flou);

// The colour of each character (Unicode scalar values) of the text:
// "contour" all c0; "reflet" along c0, c1, white, c1, c0 with the sweep at
// `temps` when animated; otherwise from c0 to c1.
std::vector<std::pair<std::string, std::uint32_t>> teintes_du_pseudo(std::string_view texte, std::uint32_t c0,
                                                                     std::uint32_t c1, EffetDePseudo mode,
                                                                     double temps, bool anime);

// The colours in force: the style's (c0, c1) when every one reaches 3:1
// against the reference, else the default colour twice.
std::pair<std::uint32_t, std::uint32_t> couleurs_du_pseudo(const std::vector<std::uint32_t>& couleurs,
                                                           std::uint32_t defaut, std::uint32_t reference);

// One line of a member list: without a style, "IBM Plex Sans" 500 12 px in
// the default colour; with one, its font, colours and (when `effets`) its
// effect, animated when `animations`.
cadriciel::cadre::ElementBoite ligne_de_pseudo_stylee(const std::string& id, std::string texte,
                                                      const std::optional<PseudoStyle>& style, float taille,
                                                      float echelle, std::uint32_t couleur_du_texte,
                                                      std::uint32_t reference, bool effets, bool animations,
                                                      cadriciel::cadre::Application& app);

// The name plate: the font's size factor on `taille` (with its minimum)
// times `echelle`; otherwise as a line.
cadriciel::cadre::ElementBoite pseudo_stylise(const std::string& id, std::string texte, const PseudoStyle& style,
                                              float taille, float echelle, std::uint32_t couleur_repli,
                                              std::uint32_t fond, bool effets, bool animations,
                                              cadriciel::cadre::Application& app);

// The thread screens' form: a name in the pseudo style of an index (the
// font of that number, 0 to 7, any other number counting as 0) with its
// own size and weight, except the default style (0), which takes the given
// weight; coloured from `couleur` to `seconde`, without effect.
cadriciel::cadre::ElementBoite pseudo_stylise(const std::string& id, std::string texte, std::uint32_t couleur,
                                              std::uint8_t index_de_style, std::uint32_t seconde,
                                              std::uint16_t graisse, bool animations,
                                              cadriciel::cadre::Application& app);

}  // namespace orvath::composants

namespace orvath::composants {

// The six pseudo fonts the program carries ("Fraunces", "Nunito", "Caveat",
// "Silkscreen", "Barlow Condensed", "Archivo Black"), and their
// registration with the application's font registry, once at start after
// the kit's theme; an error text when the registry refuses them.
std::span<const std::span<const std::uint8_t>> polices_des_pseudos();
std::expected<void, std::string> enregistrer_les_polices_des_pseudos(cadriciel::cadre::Application& app);

}  // namespace orvath::composants
