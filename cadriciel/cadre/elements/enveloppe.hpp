#pragma once

// An element around one child: it takes the child's layout as its own and
// runs code of its own before and after each of the child's phases (layout
// request, preparation, painting), e.g. to raise an application value
// while the child is laid out and painted and restore it afterwards.
//
//   auto e = envelopper(std::move(enfant), [&](Phase, ContexteDeFenetre& cx) { ... },
//                                          [&](Phase, ContexteDeFenetre& cx) { ... });

#include <cstdint>
#include <functional>

#include "cadriciel/cadre/elements/element.hpp"

namespace orvath::cadriciel::cadre {

enum class PhaseDElement : std::uint8_t { mise_en_page, preparation, peinture };

using AutourDUnePhase = std::function<void(PhaseDElement, ContexteDeFenetre&)>;

class Enveloppe final : public Element {
 public:
  Enveloppe(ElementBoite enfant, AutourDUnePhase avant, AutourDUnePhase apres)
      : enfant_(std::move(enfant)), avant_(std::move(avant)), apres_(std::move(apres)) {}

  IdNoeud demander_mise_en_page(ContexteDeFenetre& cx) override;
  void pre_peindre(const Bornes& bornes, ContexteDeFenetre& cx) override;
  void peindre(const Bornes& bornes, ContexteDeFenetre& cx) override;

 private:
  ElementBoite enfant_;
  AutourDUnePhase avant_;
  AutourDUnePhase apres_;
  bool mis_en_page_ = false;
};

ElementBoite envelopper(ElementBoite enfant, AutourDUnePhase avant, AutourDUnePhase apres);

}  // namespace orvath::cadriciel::cadre
