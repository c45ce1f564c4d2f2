#include "cadriciel/cadre/elements/texte.hpp"

#include <algorithm>
#include <cmath>

#include "cadriciel/cadre/elements/contexte_de_fenetre.hpp"

namespace orvath::cadriciel::cadre {

std::unique_ptr<Texte> texte(std::string t) { return std::make_unique<Texte>(std::move(t)); }

IdNoeud Texte::demander_mise_en_page(ContexteDeFenetre& cx) {
  style_ = cx.style_de_texte();
  systeme_ = cx.systeme_de_texte();
  nombre_de_coupes_ = 0;
  prochaine_coupe_ = 0;
  finale_ = nullptr;
  // The layout tree is measured during this frame's layout only, while
  // this element lives: the measure may point back at it.
  return cx.mise_en_page().nouveau_mesure(
      StyleDeMiseEnPage{}, [this](std::optional<float> largeur_connue, std::optional<float> hauteur_connue,
                                  std::optional<float> largeur_disponible, std::optional<float>) {
        return mesurer(largeur_connue, hauteur_connue, largeur_disponible);
      },
      false);
}

const Texte::Coupe& Texte::couper(std::optional<float> limite) {
  for (std::uint8_t i = 0; i < nombre_de_coupes_; ++i)
    if (coupes_[i].limite == limite) return coupes_[i];
  Coupe& c = coupes_[prochaine_coupe_];
  prochaine_coupe_ = static_cast<std::uint8_t>((prochaine_coupe_ + 1) % coupes_.size());
  if (nombre_de_coupes_ < coupes_.size()) ++nombre_de_coupes_;
  c.limite = limite;
  c.lignes = systeme_->couper(texte_, style_, limite);
  c.largeur = 0;
  for (const Coupure& l : c.lignes) c.largeur = std::max(c.largeur, l.largeur);
  c.hauteur = static_cast<float>(c.lignes.size()) * style_.hauteur_de_ligne_px();
  return c;
}

TailleDeContenu Texte::mesurer(std::optional<float> largeur_connue, std::optional<float> hauteur_connue,
                               std::optional<float> largeur_disponible) {
  if (!systeme_) return {largeur_connue.value_or(0), hauteur_connue.value_or(0)};
  const Coupe& c = couper(largeur_connue ? largeur_connue : largeur_disponible);
  return {largeur_connue.value_or(std::ceil(c.largeur)), hauteur_connue.value_or(c.hauteur)};
}

void Texte::pre_peindre(const Bornes& bornes, ContexteDeFenetre&) {
  // The lines for the width finally given, broken again only when no
  // measure was for that width.
  finale_ = systeme_ ? &couper(bornes.largeur) : nullptr;
}

void Texte::peindre(const Bornes& bornes, ContexteDeFenetre& cx) {
  if (!finale_) return;
  // The colour may have changed with a hover over an ancestor.
  StyleDeTexte style = style_;
  style.couleur = cx.style_de_texte().couleur.avec_opacite(cx.opacite());
  if (style.couleur.est_transparente()) return;
  const float pas = style.hauteur_de_ligne_px();
  float y = bornes.y;
  for (const Coupure& c : finale_->lignes) {
    cx.scene_en_cours().ajouter(LigneDeTexte{bornes.x, y, cx.masque(), texte_.substr(c.debut, c.fin - c.debut), style});
    y += pas;
  }
}

}  // namespace orvath::cadriciel::cadre
