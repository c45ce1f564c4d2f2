#pragma once

#include <any>
#include <functional>
#include <memory>

#include "cadriciel/cadre/elements/element.hpp"
#include "cadriciel/cadre/elements/style.hpp"

namespace orvath::cadriciel::cadre {

// A box that paints itself by hand: `preparer` runs with its bounds while
// preparing (zones, measures) and hands what it returns to `peindre`.
class Canevas final : public Element {
 public:
  using Preparer = std::function<std::any(const Bornes&, ContexteDeFenetre&)>;
  using Peindre = std::function<void(const Bornes&, std::any&, ContexteDeFenetre&)>;

  Canevas(Preparer preparer, Peindre peindre) : preparer_(std::move(preparer)), peindre_(std::move(peindre)) {}
  Style& style() { return style_; }
  Canevas& style(const std::function<void(Style&)>& f) { f(style_); return *this; }

  IdNoeud demander_mise_en_page(ContexteDeFenetre& cx) override;
  void pre_peindre(const Bornes& bornes, ContexteDeFenetre& cx) override;
  void peindre(const Bornes& bornes, ContexteDeFenetre& cx) override;

 private:
  Preparer preparer_;
  Peindre peindre_;
  Style style_;
  std::any prepare_;
};

std::unique_ptr<Canevas> canevas(Canevas::Preparer preparer, Canevas::Peindre peindre);

}  // namespace orvath::cadriciel::cadre
