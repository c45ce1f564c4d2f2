#include "cadriciel/cadre/elements/enveloppe.hpp"

#include <cstdio>
#include <cstdlib>

namespace orvath::cadriciel::cadre {

IdNoeud Enveloppe::demander_mise_en_page(ContexteDeFenetre& cx) {
  // The child is laid out once a frame: a second request is a programming
  // error of the caller.
  if (mis_en_page_) {
    std::fprintf(stderr, "enveloppe mise en page deux fois dans la même image\n");
    std::abort();
  }
  mis_en_page_ = true;
  if (avant_) avant_(PhaseDElement::mise_en_page, cx);
  const IdNoeud n = enfant_->demander_mise_en_page(cx);
  if (apres_) apres_(PhaseDElement::mise_en_page, cx);
  return n;
}

void Enveloppe::pre_peindre(const Bornes& bornes, ContexteDeFenetre& cx) {
  if (avant_) avant_(PhaseDElement::preparation, cx);
  enfant_->pre_peindre(bornes, cx);
  if (apres_) apres_(PhaseDElement::preparation, cx);
}

void Enveloppe::peindre(const Bornes& bornes, ContexteDeFenetre& cx) {
  if (avant_) avant_(PhaseDElement::peinture, cx);
  enfant_->peindre(bornes, cx);
  if (apres_) apres_(PhaseDElement::peinture, cx);
}

ElementBoite envelopper(ElementBoite enfant, AutourDUnePhase avant, AutourDUnePhase apres) {
  if (!enfant) return nullptr;
  return std::make_unique<Enveloppe>(std::move(enfant), std::move(avant), std::move(apres));
}

}  // namespace orvath::cadriciel::cadre
