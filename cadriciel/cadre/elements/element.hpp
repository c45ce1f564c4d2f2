#pragma once

#include <memory>

#include "cadriciel/cadre/mise_en_page/arbre_de_mise_en_page.hpp"
#include "cadriciel/cadre/scene/bornes.hpp"

namespace orvath::cadriciel::cadre {

class ContexteDeFenetre;

// An element lives for one frame and goes through three phases, each over
// the whole tree before the next: it asks the layout tree for its node
// (and its children's), it prepares with its placed bounds (hitboxes,
// scroll offsets, children's bounds), then it paints (scene primitives,
// listeners, key contexts). Bounds are in window coordinates. An element
// keeps what one phase hands the next in itself.
class Element {
 public:
  virtual ~Element() = default;
  virtual IdNoeud demander_mise_en_page(ContexteDeFenetre& cx) = 0;
  virtual void pre_peindre(const Bornes& bornes, ContexteDeFenetre& cx) = 0;
  virtual void peindre(const Bornes& bornes, ContexteDeFenetre& cx) = 0;

 private:
  // The next child of the same parent: a box keeps its children as a list
  // through them, which costs no allocation of its own.
  friend class Div;
  std::unique_ptr<Element> suivant_;
};

using ElementBoite = std::unique_ptr<Element>;

}  // namespace orvath::cadriciel::cadre
