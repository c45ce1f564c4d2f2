#pragma once

// A component: an element whose tree is built when the frame lays it out,
// with the frame at hand, so that it can read the state it keeps between
// frames (pressed, hovered, a spring's value) under the id path of the
// place it is drawn in. Kit controls are values that turn into one:
//
//   ElementBoite b = composant([v = std::move(valeur)](ContexteDeFenetre& cx) {
//     const bool enfonce = *cx.etat<bool>(v.id + "/p-press", false);
//     return construire(v, enfonce);
//   });
//
// The builder runs once a frame; a builder that returns nothing makes an
// empty box.

#include <functional>

#include "cadriciel/cadre/elements/element.hpp"

namespace orvath::cadriciel::cadre {

using Construction = std::function<ElementBoite(ContexteDeFenetre&)>;

class Composant final : public Element {
 public:
  explicit Composant(Construction construire) : construire_(std::move(construire)) {}
  IdNoeud demander_mise_en_page(ContexteDeFenetre& cx) override;
  void pre_peindre(const Bornes& bornes, ContexteDeFenetre& cx) override;
  void peindre(const Bornes& bornes, ContexteDeFenetre& cx) override;

 private:
  Construction construire_;
  ElementBoite enfant_;
};

ElementBoite composant(Construction construire);

}  // namespace orvath::cadriciel::cadre
