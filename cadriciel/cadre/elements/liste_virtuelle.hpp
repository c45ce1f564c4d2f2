#pragma once

// A list of any length whose rows are built only where they show: the
// caller keeps an `EtatDeListe` (row count, measured heights, scroll
// position) across frames, and the list element asks its row builder for
// the rows that meet the viewport, lays each out at the list's width,
// records its height and scrolls by pixel with the wheel.
//
//   auto etat = std::make_shared<EtatDeListe>(100000);
//   page->enfant(liste_virtuelle(etat, [](std::size_t i, ContexteDeFenetre&) { return ligne(i); }));
//   etat->defiler_a(400);   // the viewport's top 400 px below the content's top
//
// The position is anchored on a row (its index and the distance into it),
// so rows above that are measured later do not move what is shown. Rows
// not yet measured count `hauteur_estimee`. A scrollbar reads the range
// and the offset; while its thumb is dragged (`debut_de_glissement` ...
// `fin_de_glissement`) the content height it sees stays the one of the
// drag's start. GUI thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "cadriciel/cadre/elements/element.hpp"
#include "cadriciel/cadre/elements/style.hpp"

namespace orvath::cadriciel::cadre {

class EtatDeListe {
 public:
  explicit EtatDeListe(std::size_t nombre = 0, float hauteur_estimee = 32);

  // A new row count: every height is forgotten, the list goes to its top.
  void reinitialiser(std::size_t nombre);
  std::size_t nombre() const { return hauteurs_.size(); }
  // Rows [debut, fin) become `nombre` new rows at the estimate; the rows
  // outside keep their heights. The row shown at the top stays there when
  // it lies outside the range (its index moved by the change of count);
  // otherwise the top goes to the first new row, or to the row after the
  // range when nothing was inserted. `fin` is clamped to the count.
  void remplacer(std::size_t debut, std::size_t fin, std::size_t nombre);

  // Heights: measured ones, or the estimate.
  float hauteur(std::size_t i) const { return hauteurs_[i]; }
  bool mesuree(std::size_t i) const { return mesurees_[i] != 0; }
  void fixer_hauteur(std::size_t i, float h);
  // The sum of all row heights.
  float hauteur_du_contenu() const { return static_cast<float>(total_); }
  // The sum of the heights of rows [0, i).
  float hauteur_avant(std::size_t i) const;
  // The row at `y` px from the content's top (the last one past the end).
  std::size_t ligne_a(float y) const;

  // The viewport's height at the last layout (0 before).
  float hauteur_de_vue() const { return vue_; }
  void fixer_hauteur_de_vue(float h) { vue_ = h; }

  // Distance from the content's top to the viewport's top.
  float haut() const;
  std::size_t premiere_ligne() const { return ancre_; }
  float dans_la_premiere() const { return dans_l_ancre_; }
  // Scrolls so that the viewport's top lies `y` px below the content's
  // top, clamped to [0, content − viewport].
  void defiler_a(float y);
  void defiler_de(float dy) { defiler_a(haut() + dy); }
  // Keeps the position inside the range (after heights changed).
  void borner();

  // What a scrollbar reads: the range (content − viewport, the content
  // height recorded at the drag's start while a drag runs) and the offset
  // (−top, corrected by the growth of the content since the drag began).
  float plage_de_barre() const;
  float decalage_de_barre() const;
  void debut_de_glissement();
  void fin_de_glissement() { figee_ = -1; }
  bool glissement_en_cours() const { return figee_ >= 0; }

 private:
  void ajouter(std::size_t i, double delta);
  void refaire_les_sommes();

  std::vector<float> hauteurs_;
  std::vector<std::uint8_t> mesurees_;
  std::vector<double> fenwick_;
  double total_ = 0;
  float estimee_;
  float vue_ = 0;
  std::size_t ancre_ = 0;
  float dans_l_ancre_ = 0;
  double figee_ = -1;
};

using ConstructeurDeLigne = std::function<ElementBoite(std::size_t, ContexteDeFenetre&)>;

// The list element over the caller's state; it fills its parent unless
// its style says otherwise.
class ListeVirtuelle final : public Element {
 public:
  ListeVirtuelle(std::shared_ptr<EtatDeListe> etat, ConstructeurDeLigne construire);
  Style& style() { return style_; }
  IdNoeud demander_mise_en_page(ContexteDeFenetre& cx) override;
  void pre_peindre(const Bornes& bornes, ContexteDeFenetre& cx) override;
  void peindre(const Bornes& bornes, ContexteDeFenetre& cx) override;

 private:
  struct Ligne {
    ElementBoite element;
    Bornes bornes;
  };
  // Builds and measures the rows from the anchor down to the viewport's
  // bottom; false when the anchor had to move (the content ended above
  // the viewport's bottom) and the rows must be built again.
  bool construire_les_lignes(const Bornes& bornes, ContexteDeFenetre& cx);

  std::shared_ptr<EtatDeListe> etat_;
  ConstructeurDeLigne construire_;
  Style style_;
  IdNoeud noeud_ = 0;
  std::vector<Ligne> lignes_;
  std::optional<std::uint32_t> zone_;
};

std::unique_ptr<ListeVirtuelle> liste_virtuelle(std::shared_ptr<EtatDeListe> etat, ConstructeurDeLigne construire);

}  // namespace orvath::cadriciel::cadre
