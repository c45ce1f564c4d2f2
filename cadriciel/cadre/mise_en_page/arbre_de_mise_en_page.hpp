#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "cadriciel/cadre/mise_en_page/style_de_mise_en_page.hpp"

namespace orvath::cadriciel::cadre {

using IdNoeud = std::uint32_t;

// The placed box of a node: its border box, with the origin relative to
// its parent's border box.
struct Disposition {
  float x = 0;
  float y = 0;
  float largeur = 0;
  float hauteur = 0;
  friend bool operator==(const Disposition&, const Disposition&) = default;
};

// The size a leaf gives its content (text, an image), knowing the sizes
// already fixed and the space available; none means "as large as it
// wants" (max-content), 0 available means "as small as it can"
// (min-content). Returns the content box size.
struct TailleDeContenu {
  float largeur = 0;
  float hauteur = 0;
};
using Mesure = std::function<TailleDeContenu(std::optional<float> largeur_connue, std::optional<float> hauteur_connue,
                                             std::optional<float> largeur_disponible,
                                             std::optional<float> hauteur_disponible)>;

// A tree of boxes laid out with the CSS flexible box rules: flex base
// sizes, hypothetical sizes with the automatic minimum, line breaking,
// the resolution of flexible lengths with freezing, stretching, auto
// margins, justify-content, align-items/self, align-content and gaps;
// absolutely positioned children are placed from their insets against
// the parent's padding box. Pure computation: no display, no text.
class ArbreDeMiseEnPage {
 public:
  ArbreDeMiseEnPage();
  ~ArbreDeMiseEnPage();
  ArbreDeMiseEnPage(ArbreDeMiseEnPage&&) noexcept;
  ArbreDeMiseEnPage& operator=(ArbreDeMiseEnPage&&) noexcept;

  IdNoeud nouveau(const StyleDeMiseEnPage& style, std::span<const IdNoeud> enfants = {});
  IdNoeud nouveau(const StyleDeMiseEnPage& style, std::initializer_list<IdNoeud> enfants) {
    return nouveau(style, std::span<const IdNoeud>(enfants.begin(), enfants.size()));
  }
  // `lit_la_hauteur_disponible`: the measure looks at the height
  // available (its last argument); a text that wraps to its width does
  // not, and saying so spares sizings that differ only by that height.
  IdNoeud nouveau_mesure(const StyleDeMiseEnPage& style, Mesure mesure, bool lit_la_hauteur_disponible = true);
  void fixer_style(IdNoeud noeud, const StyleDeMiseEnPage& style) { noeuds_[noeud].style = style; }
  void fixer_enfants(IdNoeud noeud, std::span<const IdNoeud> enfants);
  const StyleDeMiseEnPage& style(IdNoeud noeud) const { return noeuds_[noeud].style; }
  std::span<const IdNoeud> enfants(IdNoeud noeud) const {
    const Noeud& n = noeuds_[noeud];
    return {enfants_.data() + n.debut_des_enfants, n.nombre_d_enfants};
  }
  std::size_t taille() const { return noeuds_.size(); }
  // Forgets every node; the storage stays for the next tree (a window
  // builds one a frame).
  void vider() {
    noeuds_.clear();
    enfants_.clear();
  }

  // Lays out the tree under `racine` in the given space (none: as large as
  // its content wants). The root's own width and height, when set, win.
  void calculer(IdNoeud racine, std::optional<float> largeur_disponible, std::optional<float> hauteur_disponible);

  const Disposition& disposition(IdNoeud noeud) const { return noeuds_[noeud].disposition; }
  // The padding the last layout gave the node, in pixels (fractions
  // resolved against its containing block).
  const Cotes<float>& remplissage(IdNoeud noeud) const { return noeuds_[noeud].remplissage; }

 private:
  struct Dimensions {
    std::optional<float> largeur;
    std::optional<float> hauteur;
    friend bool operator==(const Dimensions&, const Dimensions&) = default;
  };
  // A node's sizing depends only on its subtree and the sizes asked, so
  // within one `calculer` the last few sizings and the intrinsic sizes
  // are kept: without them nested flex containers size their items again
  // at each level, which grows with the depth.
  struct Mesuree {
    Dimensions connues;
    Dimensions disponibles;
    std::optional<float> reference;
    bool hauteur_definie = false;
    Dimensions resultat;
  };
  struct Noeud {
    StyleDeMiseEnPage style;
    // The children: a run of `enfants_`.
    std::uint32_t debut_des_enfants = 0;
    std::uint32_t nombre_d_enfants = 0;
    Mesure mesure;
    Disposition disposition;
    Cotes<float> remplissage;
    std::array<Mesuree, 4> mesurees;
    bool mesure_lit_la_hauteur = true;
    // Some measure below reads the height available (found at each
    // layout): otherwise no size in the subtree depends on it.
    bool depend_de_la_hauteur_disponible = true;
    // Some row gap below is a fraction: only then does it matter whether
    // the node's height is definite.
    bool depend_de_la_hauteur_definie = true;
    // Found at each layout too: no child shown; padding in pixels only,
    // and then that padding plus the borders.
    bool feuille = true;
    bool remplissage_fixe = false;
    Cotes<float> remplissage_et_bordure_fixes;
    std::uint8_t nombre_de_mesurees = 0;
    std::uint8_t prochaine_mesuree = 0;
    std::array<std::optional<float>, 4> intrinseques;
  };
  struct Element;
  struct Brouillon;

  // Border-box size of `noeud` given the sizes already fixed (`connues`),
  // the space available and the width of its containing block that
  // fractions of padding refer to; `hauteur_definie` when its known height
  // is definite as CSS means it (not from its content); with `placer`,
  // also places its children.
  Dimensions calculer_noeud(IdNoeud noeud, Dimensions connues, Dimensions disponibles,
                            std::optional<float> reference, bool hauteur_definie, bool placer);
  Dimensions calculer_flex(IdNoeud noeud, Dimensions connues, Dimensions disponibles, std::optional<float> reference,
                           bool hauteur_definie, bool placer);
  void placer_absolus(IdNoeud noeud, float largeur, float hauteur, const Cotes<float>& remplissage);
  // Notes what a layout needs of each node below `noeud` (leaves, fixed
  // padding, what its sizes depend on).
  void preparer(IdNoeud noeud);
  // Padding plus border of a node whose containing block has that width.
  Cotes<float> remplissage_et_bordure(IdNoeud noeud, std::optional<float> reference) const;
  // Min-content or max-content size of a node's content box along one
  // axis, from its items' contributions (the node's own padding refers
  // to its containing block: the caller adds it).
  float contenu_intrinseque(IdNoeud noeud, bool horizontal, bool maximal);
  float contenu_intrinseque_calcule(IdNoeud noeud, bool horizontal, bool maximal);

  std::vector<Noeud> noeuds_;
  std::vector<IdNoeud> enfants_;
  // The working lists of the containers being laid out, one set a level
  // of nesting, kept from one layout to the next so that a frame
  // allocates nothing once the first has run.
  std::vector<std::unique_ptr<Brouillon>> brouillons_;
  std::size_t profondeur_ = 0;
};

}  // namespace orvath::cadriciel::cadre
