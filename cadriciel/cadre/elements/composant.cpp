#include "cadriciel/cadre/elements/composant.hpp"

#include "cadriciel/cadre/elements/contexte_de_fenetre.hpp"

namespace orvath::cadriciel::cadre {

IdNoeud Composant::demander_mise_en_page(ContexteDeFenetre& cx) {
  if (construire_) enfant_ = construire_(cx);
  if (!enfant_) return cx.mise_en_page().nouveau(StyleDeMiseEnPage{});
  return enfant_->demander_mise_en_page(cx);
}

void Composant::pre_peindre(const Bornes& bornes, ContexteDeFenetre& cx) {
  if (enfant_) enfant_->pre_peindre(bornes, cx);
}

void Composant::peindre(const Bornes& bornes, ContexteDeFenetre& cx) {
  if (enfant_) enfant_->peindre(bornes, cx);
}

ElementBoite composant(Construction construire) { return std::make_unique<Composant>(std::move(construire)); }

}  // namespace orvath::cadriciel::cadre
