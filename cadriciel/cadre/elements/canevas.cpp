#include "cadriciel/cadre/elements/canevas.hpp"

#include "cadriciel/cadre/elements/contexte_de_fenetre.hpp"

namespace orvath::cadriciel::cadre {

std::unique_ptr<Canevas> canevas(Canevas::Preparer preparer, Canevas::Peindre peindre) {
  return std::make_unique<Canevas>(std::move(preparer), std::move(peindre));
}

IdNoeud Canevas::demander_mise_en_page(ContexteDeFenetre& cx) {
  return cx.mise_en_page().nouveau(style_.mise_en_page(cx.taille_rem(), cx.dans_un_bloc()));
}

void Canevas::pre_peindre(const Bornes& bornes, ContexteDeFenetre& cx) {
  prepare_ = preparer_ ? preparer_(bornes, cx) : std::any{};
}

void Canevas::peindre(const Bornes& bornes, ContexteDeFenetre& cx) {
  if (peindre_) peindre_(bornes, prepare_, cx);
}

}  // namespace orvath::cadriciel::cadre
