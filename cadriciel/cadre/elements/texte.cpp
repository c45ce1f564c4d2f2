#include "cadriciel/cadre/elements/texte.hpp"

#include <algorithm>
#include <cmath>

#include "cadriciel/cadre/elements/contexte_de_fenetre.hpp"

namespace orvath::cadriciel::cadre {

std::unique_ptr<Texte> texte(std::string t) { return std::make_unique<Texte>(std::move(t)); }

IdNoeud Texte::demander_mise_en_page(ContexteDeFenetre& cx) {
  etat_ = std::make_shared<Etat>();
  etat_->style = cx.style_de_texte();
  etat_->systeme = cx.systeme_de_texte();
  StyleDeMiseEnPage s;
  auto etat = etat_;
  const std::string* t = &texte_;
  return cx.mise_en_page().nouveau_mesure(
      s, [etat, t](std::optional<float> largeur_connue, std::optional<float> hauteur_connue,
                   std::optional<float> largeur_disponible, std::optional<float>) -> TailleDeContenu {
        if (!etat->systeme) return {largeur_connue.value_or(0), hauteur_connue.value_or(0)};
        const std::optional<float> limite = largeur_connue ? largeur_connue : largeur_disponible;
        etat->lignes = etat->systeme->couper(*t, etat->style, limite);
        etat->largeur = limite;
        float largeur = 0;
        for (const Coupure& c : etat->lignes) largeur = std::max(largeur, c.largeur);
        const float hauteur = static_cast<float>(etat->lignes.size()) * etat->style.hauteur_de_ligne_px();
        return {largeur_connue.value_or(std::ceil(largeur)), hauteur_connue.value_or(hauteur)};
      });
}

void Texte::pre_peindre(const Bornes& bornes, ContexteDeFenetre&) {
  // Break again for the width finally given when the last measure was for
  // another one.
  if (etat_->systeme && etat_->largeur != bornes.largeur) {
    etat_->lignes = etat_->systeme->couper(texte_, etat_->style, bornes.largeur);
    etat_->largeur = bornes.largeur;
  }
}

void Texte::peindre(const Bornes& bornes, ContexteDeFenetre& cx) {
  // The colour may have changed with a hover over an ancestor.
  StyleDeTexte style = etat_->style;
  style.couleur = cx.style_de_texte().couleur.avec_opacite(cx.opacite());
  if (style.couleur.est_transparente()) return;
  const float pas = style.hauteur_de_ligne_px();
  float y = bornes.y;
  for (const Coupure& c : etat_->lignes) {
    cx.scene_en_cours().ajouter(LigneDeTexte{bornes.x, y, cx.masque(), texte_.substr(c.debut, c.fin - c.debut), style});
    y += pas;
  }
}

}  // namespace orvath::cadriciel::cadre
