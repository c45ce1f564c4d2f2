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
  if (une_ligne_) limite.reset();
  for (std::uint8_t i = 0; i < nombre_de_coupes_; ++i)
    if (coupes_[i].limite == limite) return coupes_[i];
  Coupe& c = coupes_[prochaine_coupe_];
  prochaine_coupe_ = static_cast<std::uint8_t>((prochaine_coupe_ + 1) % coupes_.size());
  if (nombre_de_coupes_ < coupes_.size()) ++nombre_de_coupes_;
  c.limite = limite;
  c.lignes = systeme_->couper(texte_, style_, limite);
  c.largeur = 0;
  for (const Coupure& l : c.lignes) c.largeur = std::max(c.largeur, l.largeur);
  const std::size_t n = lignes_max_ ? std::min(c.lignes.size(), *lignes_max_) : c.lignes.size();
  c.hauteur = static_cast<float>(n) * style_.hauteur_de_ligne_px();
  return c;
}

TailleDeContenu Texte::mesurer(std::optional<float> largeur_connue, std::optional<float> hauteur_connue,
                               std::optional<float> largeur_disponible) {
  if (!systeme_) return {largeur_connue.value_or(0), hauteur_connue.value_or(0)};
  const Coupe& c = couper(largeur_connue ? largeur_connue : largeur_disponible);
  float largeur = std::ceil(c.largeur);
  // An ellipsis lets its box shrink to the space there is.
  if (ellipse_ && largeur_disponible) largeur = std::min(largeur, std::max(0.0f, *largeur_disponible));
  return {largeur_connue.value_or(largeur), hauteur_connue.value_or(c.hauteur)};
}

void Texte::pre_peindre(const Bornes& bornes, ContexteDeFenetre&) {
  // The lines for the width finally given, broken again only when no
  // measure was for that width.
  finale_ = systeme_ ? &couper(bornes.largeur) : nullptr;
  coupe_.reset();
  if (!ellipse_ || !finale_ || finale_->largeur <= bornes.largeur + 0.5f) return;
  // The longest start of the first line that fits with the ellipsis: the
  // widths grow with the length, so a search by halves finds it.
  constexpr std::string_view points = "\u2026";
  const std::string_view t = std::string_view(texte_).substr(0, finale_->lignes.front().fin);
  const auto mesure = [&](std::size_t n) {
    std::string essai(t.substr(0, n));
    while (!essai.empty() && essai.back() == ' ') essai.pop_back();
    essai += points;
    return std::pair{systeme_->largeur(essai, style_), essai};
  };
  // Character starts, then the end: k characters are t[0, limites[k]).
  std::vector<std::size_t> limites;
  for (std::size_t i = 0; i < t.size(); ++i)
    if ((static_cast<unsigned char>(t[i]) & 0xC0) != 0x80) limites.push_back(i);
  limites.push_back(t.size());
  std::size_t bas = 0, haut = limites.size() - 1;
  std::string meilleur = mesure(0).second;
  while (bas < haut) {
    const std::size_t milieu = (bas + haut + 1) / 2;
    auto [l, essai] = mesure(limites[milieu]);
    if (l <= bornes.largeur) {
      bas = milieu;
      meilleur = std::move(essai);
    } else {
      haut = milieu - 1;
    }
  }
  coupe_ = Ellipse{std::move(meilleur)};
}

void Texte::peindre(const Bornes& bornes, ContexteDeFenetre& cx) {
  if (!finale_) return;
  // The colour may have changed with a hover over an ancestor.
  StyleDeTexte style = style_;
  style.couleur = cx.style_de_texte().couleur.avec_opacite(cx.opacite());
  if (style.couleur.est_transparente()) return;
  if (coupe_) {
    cx.scene_en_cours().ajouter(LigneDeTexte{bornes.x, bornes.y, cx.masque(), coupe_->texte, style});
    return;
  }
  const float pas = style.hauteur_de_ligne_px();
  float y = bornes.y;
  std::size_t n = 0;
  for (const Coupure& c : finale_->lignes) {
    if (lignes_max_ && n++ == *lignes_max_) break;
    cx.scene_en_cours().ajouter(LigneDeTexte{bornes.x, y, cx.masque(), texte_.substr(c.debut, c.fin - c.debut), style});
    y += pas;
  }
}

}  // namespace orvath::cadriciel::cadre
