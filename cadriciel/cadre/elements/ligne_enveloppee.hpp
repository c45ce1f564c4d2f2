#pragma once

// One paragraph of styled runs laid out for editing: the caret stops of
// every grapheme, the rows it wraps into, the position of an offset, the
// offset nearest a point, and its painting (backgrounds, glyphs,
// underlines, lines through). An editable text lays out each of its lines
// with it and keeps the result between frames for its pointer and caret.
//
//   std::vector<RunDeTexte> runs{{5, style}, {6, gras}};
//   auto l = LigneEnveloppee::disposer(systeme, "Salut le monde", runs, 80.0f);
//   Point2 p = *l.position(9, 17);                  // the caret before "monde"
//   std::size_t i = l.indice_le_plus_proche({3, 20}, 17);
//   l.peindre({bornes.x, bornes.y}, 17, cx);
//
// Offsets are byte offsets into the line's UTF-8 text; positions are
// relative to the line's top left, rows `hauteur` apart. A line is a plain
// value, built and read on the GUI thread.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cadriciel/cadre/scene/rendu.hpp"
#include "cadriciel/cadre/scene/scene.hpp"

namespace orvath::cadriciel::cadre {

class ContexteDeFenetre;

// A line drawn along a run: an underline or a line through it.
struct Trait {
  Couleur couleur;
  float epaisseur = 1;
  friend bool operator==(const Trait&, const Trait&) = default;
};

// A run of the text in one style, `longueur` bytes long.
struct RunDeTexte {
  std::size_t longueur = 0;
  StyleDeTexte style;
  std::optional<Couleur> fond{};
  std::optional<Trait> souligne{};
  std::optional<Trait> barre{};
  friend bool operator==(const RunDeTexte&, const RunDeTexte&) = default;
};

class LigneEnveloppee {
 public:
  LigneEnveloppee() = default;

  // Lays out `texte` (no line feed in it) in its runs, which cover it in
  // order (a run past the end is cut; bytes past the last run take its
  // style), wrapped greedily at `largeur_max` when given at the text
  // system's break opportunities (a word wider than the room keeps a row
  // of its own), else on one row.
  static LigneEnveloppee disposer(SystemeDeTexte& systeme, std::string_view texte, std::vector<RunDeTexte> runs,
                                  std::optional<float> largeur_max);

  const std::string& texte() const { return texte_; }
  std::size_t longueur() const { return texte_.size(); }
  // Visual rows: the wrap points plus one.
  std::size_t rangees() const { return coupures_.size() + 1; }
  // The offsets where the second and later rows start.
  const std::vector<std::size_t>& coupures() const { return coupures_; }
  // The widest row (trailing spaces left out), and the wrap width given.
  float largeur() const { return largeur_; }
  std::optional<float> largeur_max() const { return largeur_max_; }
  const std::vector<ArretDeCurseur>& arrets() const { return arrets_; }
  const std::vector<RunDeTexte>& runs() const { return runs_; }

  // The caret's top left at `indice` (a wrap point starts its row), rows
  // `hauteur` apart; none past the end.
  std::optional<Point2> position(std::size_t indice, float hauteur) const;
  // The caret stop nearest the point: the row under it (clamped to the
  // first and the last), then the stop of that row nearest in x.
  std::size_t indice_le_plus_proche(Point2 point, float hauteur) const;
  // The distance from the line's start to the caret stop at or before
  // `indice`, without wrapping.
  float abscisse(std::size_t indice) const;

  // Paints each row's pieces at `origine`, rows `hauteur` high: their
  // backgrounds, glyphs (centred in the row), underlines and lines
  // through, at the frame's opacity and inside its mask.
  void peindre(Point2 origine, float hauteur, ContexteDeFenetre& cx) const;

 private:
  std::size_t rangee_de(std::size_t indice) const;
  std::size_t debut_de_rangee(std::size_t r) const { return r == 0 ? 0 : coupures_[r - 1]; }
  std::size_t fin_de_rangee(std::size_t r) const { return r < coupures_.size() ? coupures_[r] : texte_.size(); }

  std::string texte_;
  std::vector<RunDeTexte> runs_;
  std::vector<ArretDeCurseur> arrets_;
  std::vector<std::size_t> coupures_;
  float largeur_ = 0;
  std::optional<float> largeur_max_;
};

}  // namespace orvath::cadriciel::cadre
