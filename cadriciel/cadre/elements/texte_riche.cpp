#include "cadriciel/cadre/elements/texte_riche.hpp"

#include <algorithm>
#include <cmath>

#include "cadriciel/cadre/elements/contexte_de_fenetre.hpp"

namespace orvath::cadriciel::cadre {

std::unique_ptr<TexteRiche> texte_riche(std::vector<Portee> portees) {
  return std::make_unique<TexteRiche>(std::move(portees));
}

IdNoeud TexteRiche::demander_mise_en_page(ContexteDeFenetre& cx) {
  systeme_ = cx.systeme_de_texte();
  styles_.clear();
  for (const Portee& p : portees_) {
    StyleDeTexte s = cx.style_de_texte();
    p.style.appliquer(s, cx.taille_rem());
    styles_.push_back(std::move(s));
  }
  dispositions_.clear();
  finale_ = nullptr;
  return cx.mise_en_page().nouveau_mesure(
      StyleDeMiseEnPage{},
      [this](std::optional<float> largeur_connue, std::optional<float> hauteur_connue,
             std::optional<float> largeur_disponible, std::optional<float>) -> TailleDeContenu {
        if (!systeme_) return {largeur_connue.value_or(0), hauteur_connue.value_or(0)};
        const Disposition& d = disposer(largeur_connue ? largeur_connue : largeur_disponible);
        return {largeur_connue.value_or(std::ceil(d.largeur)), hauteur_connue.value_or(d.hauteur)};
      },
      false);
}

const TexteRiche::Disposition& TexteRiche::disposer(std::optional<float> limite) {
  if (une_ligne_) limite.reset();
  for (const Disposition& d : dispositions_)
    if (d.limite == limite) return d;
  Disposition d;
  d.limite = limite;
  std::size_t ligne = 0;
  float x = 0;
  const auto hauteur = [&](std::size_t i) { return styles_[i].hauteur_de_ligne_px(); };
  const auto noter = [&](std::size_t i) {
    if (d.hauteurs.size() <= ligne) d.hauteurs.resize(ligne + 1, 0);
    d.hauteurs[ligne] = std::max(d.hauteurs[ligne], hauteur(i));
  };
  // The advance of a piece, its trailing spaces included (the breaking's
  // widths leave them out).
  const auto avance = [&](std::string_view piece, float largeur, const StyleDeTexte& s) {
    if (piece.empty() || piece.back() != ' ') return largeur;
    const std::string borne = std::string(piece) + "|";
    return systeme_->largeur(borne, s) - systeme_->largeur("|", s);
  };
  for (std::size_t i = 0; i < portees_.size(); ++i) {
    std::string_view reste = portees_[i].texte;
    const StyleDeTexte& s = styles_[i];
    while (!reste.empty()) {
      const float place = limite ? std::max(0.0f, *limite - x) : 0.0f;
      auto lignes = systeme_->couper(reste, s, limite ? std::optional<float>(place) : std::nullopt);
      const Coupure premiere = lignes.front();
      // What does not fit after other spans starts the next line.
      if (limite && x > 0 && premiere.largeur > place) {
        ++ligne;
        x = 0;
        continue;
      }
      const std::string_view piece = reste.substr(premiere.debut, premiere.fin - premiere.debut);
      std::string visible(piece);
      while (!visible.empty() && visible.back() == '\n') visible.pop_back();
      if (!visible.empty()) {
        d.morceaux.push_back({i, visible, x, premiere.largeur, ligne});
        d.largeur = std::max(d.largeur, x + premiere.largeur);
        x += avance(visible, premiere.largeur, s);
      }
      noter(i);
      if (lignes.size() < 2) break;
      reste = reste.substr(lignes[1].debut);
      ++ligne;
      x = 0;
    }
  }
  if (d.hauteurs.empty()) d.hauteurs.push_back(styles_.empty() ? 0.0f : hauteur(0));
  for (float h : d.hauteurs) d.hauteur += h;
  dispositions_.push_back(std::move(d));
  return dispositions_.back();
}

void TexteRiche::pre_peindre(const Bornes& bornes, ContexteDeFenetre&) {
  finale_ = nullptr;
  if (!systeme_) return;
  disposer(bornes.largeur);
  // The list may have grown: find the layout again.
  std::optional<float> limite;
  if (!une_ligne_) limite = bornes.largeur;
  for (const Disposition& d : dispositions_)
    if (d.limite == limite) finale_ = &d;
}

void TexteRiche::peindre(const Bornes& bornes, ContexteDeFenetre& cx) {
  if (!finale_) return;
  std::vector<float> hauts(finale_->hauteurs.size(), bornes.y);
  for (std::size_t k = 1; k < hauts.size(); ++k) hauts[k] = hauts[k - 1] + finale_->hauteurs[k - 1];
  Scene& scene = cx.scene_en_cours();
  const float o = cx.opacite();
  for (const Morceau& m : finale_->morceaux) {
    const Portee& p = portees_[m.portee];
    StyleDeTexte s = styles_[m.portee];
    s.couleur = s.couleur.avec_opacite(o);
    const float h = s.hauteur_de_ligne_px();
    const float y = hauts[m.ligne] + finale_->hauteurs[m.ligne] - h;
    const float x = bornes.x + m.x;
    const auto bande = [&](float haut, float hauteur, Couleur c) {
      Quadrilatere q;
      q.bornes = {x, haut, m.largeur, hauteur};
      q.masque = cx.masque();
      q.fond = c;
      scene.ajouter(std::move(q));
    };
    if (p.fond && !p.fond->est_transparente()) bande(hauts[m.ligne], finale_->hauteurs[m.ligne], p.fond->avec_opacite(o));
    if (!s.couleur.est_transparente()) scene.ajouter(LigneDeTexte{x, y, cx.masque(), m.texte, s});
    const float epaisseur = std::max(1.0f, std::round(s.taille / 14.0f));
    if (p.souligne) bande(y + std::round(h * 0.84f), epaisseur, s.couleur);
    if (p.barre) bande(y + std::round(h * 0.55f), epaisseur, s.couleur);
  }
}

}  // namespace orvath::cadriciel::cadre
