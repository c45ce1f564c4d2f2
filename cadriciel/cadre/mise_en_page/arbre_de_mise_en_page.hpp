#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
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
  IdNoeud nouveau(const StyleDeMiseEnPage& style, std::vector<IdNoeud> enfants = {});
  IdNoeud nouveau_mesure(const StyleDeMiseEnPage& style, Mesure mesure);
  void fixer_style(IdNoeud noeud, const StyleDeMiseEnPage& style) { noeuds_[noeud].style = style; }
  void fixer_enfants(IdNoeud noeud, std::vector<IdNoeud> enfants) { noeuds_[noeud].enfants = std::move(enfants); }
  const StyleDeMiseEnPage& style(IdNoeud noeud) const { return noeuds_[noeud].style; }
  const std::vector<IdNoeud>& enfants(IdNoeud noeud) const { return noeuds_[noeud].enfants; }
  std::size_t taille() const { return noeuds_.size(); }
  void vider() { noeuds_.clear(); }

  // Lays out the tree under `racine` in the given space (none: as large as
  // its content wants). The root's own width and height, when set, win.
  void calculer(IdNoeud racine, std::optional<float> largeur_disponible, std::optional<float> hauteur_disponible);

  const Disposition& disposition(IdNoeud noeud) const { return noeuds_[noeud].disposition; }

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
    Dimensions resultat;
  };
  struct Noeud {
    StyleDeMiseEnPage style;
    std::vector<IdNoeud> enfants;
    Mesure mesure;
    Disposition disposition;
    std::array<Mesuree, 4> mesurees;
    std::uint8_t nombre_de_mesurees = 0;
    std::uint8_t prochaine_mesuree = 0;
    std::array<std::optional<float>, 4> intrinseques;
  };
  struct Element;

  // Border-box size of `noeud` given the sizes already fixed (`connues`)
  // and the space available; with `placer`, also places its children.
  Dimensions calculer_noeud(IdNoeud noeud, Dimensions connues, Dimensions disponibles, bool placer);
  Dimensions calculer_flex(IdNoeud noeud, Dimensions connues, Dimensions disponibles, bool placer);
  void placer_absolus(IdNoeud noeud, float largeur, float hauteur);
  // Min-content or max-content size of a node's border box along one
  // axis, from its items' contributions.
  float contenu_intrinseque(IdNoeud noeud, bool horizontal, bool maximal);
  float contenu_intrinseque_calcule(IdNoeud noeud, bool horizontal, bool maximal);

  std::vector<Noeud> noeuds_;
};

}  // namespace orvath::cadriciel::cadre
