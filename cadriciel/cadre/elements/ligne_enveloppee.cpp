#include "cadriciel/cadre/elements/ligne_enveloppee.hpp"

#include <algorithm>
#include <cmath>

#include "cadriciel/cadre/elements/contexte_de_fenetre.hpp"

namespace orvath::cadriciel::cadre {

LigneEnveloppee LigneEnveloppee::disposer(SystemeDeTexte& systeme, std::string_view texte,
                                          std::vector<RunDeTexte> runs, std::optional<float> largeur_max) {
  LigneEnveloppee l;
  l.texte_ = std::string(texte);
  l.largeur_max_ = largeur_max;
  // The runs cover the text exactly.
  std::size_t couvert = 0;
  for (auto& r : runs) {
    r.longueur = std::min(r.longueur, texte.size() - couvert);
    couvert += r.longueur;
  }
  std::erase_if(runs, [](const RunDeTexte& r) { return r.longueur == 0; });
  if (couvert < texte.size()) {
    if (runs.empty()) runs.push_back(RunDeTexte{});
    runs.back().longueur += texte.size() - couvert;
  }
  l.runs_ = std::move(runs);

  // Each run is shaped on its own and follows the one before.
  l.arrets_.push_back({0, 0});
  std::size_t debut = 0;
  for (const RunDeTexte& r : l.runs_) {
    const float x0 = l.arrets_.back().x;
    for (const ArretDeCurseur& a : systeme.arrets_de_curseur(texte.substr(debut, r.longueur), r.style)) {
      if (a.octet == 0) continue;
      l.arrets_.push_back({debut + a.octet, x0 + a.x});
    }
    // A text system that left out the run's end still ends it there.
    if (l.arrets_.back().octet != debut + r.longueur) l.arrets_.push_back({debut + r.longueur, x0});
    debut += r.longueur;
  }

  // The visible width of [a, b): trailing spaces left out.
  const auto largeur = [&](std::size_t a, std::size_t b) {
    while (b > a && (texte[b - 1] == ' ' || texte[b - 1] == '\t')) --b;
    return l.abscisse(b) - l.abscisse(a);
  };
  if (largeur_max && !texte.empty()) {
    // A small tolerance: the width a layout measured comes back as the
    // limit and must give the same rows.
    const float limite = *largeur_max + 0.01f;
    const std::vector<std::size_t> occasions = systeme.coupures_possibles(texte);
    std::size_t rangee = 0, dernier = 0, i = 0;
    while (i < occasions.size()) {
      const std::size_t b = occasions[i];
      if (b <= rangee) {
        ++i;
      } else if (largeur(rangee, b) <= limite) {
        dernier = b;
        ++i;
      } else if (dernier > rangee) {
        l.coupures_.push_back(dernier);
        rangee = dernier;
      } else {
        // One word wider than the room: a row of its own.
        if (b < texte.size()) l.coupures_.push_back(b);
        rangee = dernier = b;
        ++i;
      }
    }
    while (!l.coupures_.empty() && l.coupures_.back() >= texte.size()) l.coupures_.pop_back();
  }
  for (std::size_t r = 0; r < l.rangees(); ++r)
    l.largeur_ = std::max(l.largeur_, largeur(l.debut_de_rangee(r), l.fin_de_rangee(r)));
  return l;
}

float LigneEnveloppee::abscisse(std::size_t indice) const {
  const auto it = std::upper_bound(arrets_.begin(), arrets_.end(), indice,
                                   [](std::size_t i, const ArretDeCurseur& a) { return i < a.octet; });
  return it == arrets_.begin() ? 0.0f : std::prev(it)->x;
}

std::size_t LigneEnveloppee::rangee_de(std::size_t indice) const {
  return static_cast<std::size_t>(std::upper_bound(coupures_.begin(), coupures_.end(), indice) - coupures_.begin());
}

std::optional<Point2> LigneEnveloppee::position(std::size_t indice, float hauteur) const {
  if (indice > texte_.size()) return std::nullopt;
  const std::size_t r = rangee_de(indice);
  return Point2{abscisse(indice) - abscisse(debut_de_rangee(r)), static_cast<float>(r) * hauteur};
}

std::size_t LigneEnveloppee::indice_le_plus_proche(Point2 point, float hauteur) const {
  std::size_t r = 0;
  if (hauteur > 0 && point.y > 0) r = static_cast<std::size_t>(point.y / hauteur);
  r = std::min(r, rangees() - 1);
  const std::size_t debut = debut_de_rangee(r), fin = fin_de_rangee(r);
  const bool derniere = r + 1 == rangees();
  const float cible = point.x + abscisse(debut);
  std::optional<std::size_t> meilleur;
  float ecart = 0;
  for (const ArretDeCurseur& a : arrets_) {
    if (a.octet < debut) continue;
    if (a.octet > fin || (a.octet == fin && !derniere)) break;
    const float e = std::abs(a.x - cible);
    if (!meilleur || e < ecart) {
      meilleur = a.octet;
      ecart = e;
    }
  }
  return meilleur.value_or(debut);
}

void LigneEnveloppee::peindre(Point2 origine, float hauteur, ContexteDeFenetre& cx) const {
  Scene& scene = cx.scene_en_cours();
  const float o = cx.opacite();
  const auto bande = [&](float x, float y, float l, float h, Couleur c) {
    if (l <= 0 || h <= 0 || c.est_transparente()) return;
    Quadrilatere q;
    q.bornes = {x, y, l, h};
    q.masque = cx.masque();
    q.fond = c.avec_opacite(o);
    scene.ajouter(std::move(q));
  };
  for (std::size_t r = 0; r < rangees(); ++r) {
    const std::size_t debut = debut_de_rangee(r), fin = fin_de_rangee(r);
    const float y = origine.y + static_cast<float>(r) * hauteur;
    const float x0 = abscisse(debut);
    std::size_t a = 0;
    for (const RunDeTexte& run : runs_) {
      const std::size_t b = a + run.longueur;
      const std::size_t p = std::max(a, debut), q = std::min(b, fin);
      a = b;
      if (p >= q) continue;
      const float x = origine.x + abscisse(p) - x0;
      const float l = abscisse(q) - abscisse(p);
      if (run.fond) bande(x, y, l, hauteur, *run.fond);
      std::string morceau = texte_.substr(p, q - p);
      while (!morceau.empty() && morceau.back() == ' ') morceau.pop_back();
      if (!morceau.empty() && !run.style.couleur.est_transparente() && run.style.taille > 0) {
        StyleDeTexte s = run.style;
        s.couleur = s.couleur.avec_opacite(o);
        // The row's height is the line box: the glyphs sit centred in it.
        s.hauteur_de_ligne = hauteur / s.taille;
        scene.ajouter(LigneDeTexte{x, y, cx.masque(), std::move(morceau), s});
      }
      if (run.souligne) bande(x, y + std::round(hauteur * 0.84f), l, run.souligne->epaisseur, run.souligne->couleur);
      if (run.barre) bande(x, y + std::round(hauteur * 0.55f), l, run.barre->epaisseur, run.barre->couleur);
    }
  }
}

}  // namespace orvath::cadriciel::cadre
