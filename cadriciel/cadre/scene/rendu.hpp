#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "cadriciel/plateforme/erreur.hpp"

#include "cadriciel/cadre/scene/scene.hpp"
#include "cadriciel/cadre/scene/style_de_texte.hpp"

namespace orvath::cadriciel::cadre {

// A line break found by the text system: the bytes [debut, fin) of the
// text and the line's advance width.
struct Coupure {
  std::size_t debut = 0;
  std::size_t fin = 0;
  float largeur = 0;
  friend bool operator==(const Coupure&, const Coupure&) = default;
};

// Where a caret can stand in a text set on one line: a byte offset (the
// start of a grapheme, or the text's end) and its distance from the line's
// start.
struct ArretDeCurseur {
  std::size_t octet = 0;
  float x = 0;
  friend bool operator==(const ArretDeCurseur&, const ArretDeCurseur&) = default;
};

// The text system the program hands the framework: shaping and line
// breaking belong to the renderer, the framework only places lines.
class SystemeDeTexte {
 public:
  virtual ~SystemeDeTexte() = default;
  // Breaks `texte` into lines no wider than `largeur_max` (none: only at
  // hard line breaks). Never returns an empty list: an empty text is one
  // empty line.
  virtual std::vector<Coupure> couper(std::string_view texte, const StyleDeTexte& style,
                                      std::optional<float> largeur_max) = 0;
  // The advance width of the text set on one line (hard breaks count as
  // nothing); the widest line of an unbounded breaking unless the system
  // knows better.
  virtual float largeur(std::string_view texte, const StyleDeTexte& style) {
    float l = 0;
    for (const Coupure& c : couper(texte, style, std::nullopt)) l = l < c.largeur ? c.largeur : l;
    return l;
  }
  // The caret stops of `texte` (no line break in it) set on one line in
  // the style, in order, from offset 0 to the text's size, spaces counted.
  // By default one at each character, measured by `largeur`; a text system
  // that shapes answers at grapheme boundaries, from its glyphs.
  virtual std::vector<ArretDeCurseur> arrets_de_curseur(std::string_view texte, const StyleDeTexte& style);
  // The offsets of `texte` (no line break in it) after which a line may
  // end, in order, its size last. By default after each run of spaces; a
  // text system answers with the Unicode line-breaking rules.
  virtual std::vector<std::size_t> coupures_possibles(std::string_view texte);
};

// Where the program's embedded fonts go: the text system the program hands
// the application. The bytes outlive the text system (constant data of the
// program); the batch is refused when one file holds no face.
class RegistreDePolices {
 public:
  virtual ~RegistreDePolices() = default;
  virtual std::expected<void, plateforme::Erreur> enregistrer_polices(
      std::span<const std::span<const std::uint8_t>> fichiers) = 0;
};

// The renderer the program hands the framework: it draws a frame's scene
// into the window, `echelle` device pixels per logical pixel.
class Rendu {
 public:
  virtual ~Rendu() = default;
  virtual void dessiner(const Scene& scene, float largeur, float hauteur, float echelle) = 0;
};

}  // namespace orvath::cadriciel::cadre
