#include "cadriciel/cadre/elements/liste_virtuelle.hpp"

#include <algorithm>
#include <cmath>

#include "cadriciel/cadre/elements/contexte_de_fenetre.hpp"
#include "cadriciel/cadre/elements/div.hpp"

namespace orvath::cadriciel::cadre {

EtatDeListe::EtatDeListe(std::size_t nombre, float hauteur_estimee) : estimee_(hauteur_estimee) {
  reinitialiser(nombre);
}

void EtatDeListe::reinitialiser(std::size_t nombre) {
  hauteurs_.assign(nombre, estimee_);
  mesurees_.assign(nombre, 0);
  // Every row at the estimate: each Fenwick cell covers its low bit's
  // count of rows.
  fenwick_.assign(nombre + 1, 0);
  for (std::size_t i = 1; i <= nombre; ++i) fenwick_[i] = static_cast<double>(i & (~i + 1)) * estimee_;
  total_ = static_cast<double>(nombre) * estimee_;
  ancre_ = 0;
  dans_l_ancre_ = 0;
  figee_ = -1;
}

void EtatDeListe::refaire_les_sommes() {
  // Linear Fenwick build: each cell passes its sum to its parent.
  const std::size_t n = hauteurs_.size();
  fenwick_.assign(n + 1, 0);
  total_ = 0;
  for (std::size_t i = 1; i <= n; ++i) {
    fenwick_[i] += hauteurs_[i - 1];
    total_ += hauteurs_[i - 1];
    const std::size_t parent = i + (i & (~i + 1));
    if (parent <= n) fenwick_[parent] += fenwick_[i];
  }
}

void EtatDeListe::remplacer(std::size_t debut, std::size_t fin, std::size_t nombre) {
  const std::size_t n = hauteurs_.size();
  fin = std::min(fin, n);
  debut = std::min(debut, fin);
  const auto d = static_cast<std::ptrdiff_t>(debut);
  const auto f = static_cast<std::ptrdiff_t>(fin);
  hauteurs_.erase(hauteurs_.begin() + d, hauteurs_.begin() + f);
  hauteurs_.insert(hauteurs_.begin() + d, nombre, estimee_);
  mesurees_.erase(mesurees_.begin() + d, mesurees_.begin() + f);
  mesurees_.insert(mesurees_.begin() + d, nombre, 0);
  if (ancre_ >= fin && n > 0) {
    ancre_ = ancre_ - (fin - debut) + nombre;
  } else if (ancre_ >= debut && n > 0) {
    ancre_ = debut;
    dans_l_ancre_ = 0;
  }
  refaire_les_sommes();
  borner();
}

void EtatDeListe::ajouter(std::size_t i, double delta) {
  for (std::size_t k = i + 1; k < fenwick_.size(); k += k & (~k + 1)) fenwick_[k] += delta;
  total_ += delta;
}

void EtatDeListe::fixer_hauteur(std::size_t i, float h) {
  if (i >= hauteurs_.size()) return;
  mesurees_[i] = 1;
  if (hauteurs_[i] == h) return;
  ajouter(i, static_cast<double>(h) - hauteurs_[i]);
  hauteurs_[i] = h;
}

float EtatDeListe::hauteur_avant(std::size_t i) const {
  double s = 0;
  for (std::size_t k = std::min(i, hauteurs_.size()); k > 0; k -= k & (~k + 1)) s += fenwick_[k];
  return static_cast<float>(s);
}

std::size_t EtatDeListe::ligne_a(float y) const {
  const std::size_t n = hauteurs_.size();
  if (n == 0) return 0;
  // The largest count of rows whose heights add up to at most y.
  std::size_t pos = 0;
  double reste = y;
  std::size_t pas = 1;
  while (pas * 2 <= n) pas *= 2;
  for (; pas > 0; pas /= 2) {
    if (pos + pas <= n && fenwick_[pos + pas] <= reste) {
      pos += pas;
      reste -= fenwick_[pos];
    }
  }
  return std::min(pos, n - 1);
}

float EtatDeListe::haut() const {
  if (hauteurs_.empty()) return 0;
  return hauteur_avant(ancre_) + dans_l_ancre_;
}

void EtatDeListe::defiler_a(float y) {
  if (glissement_en_cours()) y += static_cast<float>(total_ - figee_);
  const float max = std::max(0.0f, hauteur_du_contenu() - vue_);
  y = std::clamp(y, 0.0f, max);
  if (hauteurs_.empty()) {
    ancre_ = 0;
    dans_l_ancre_ = 0;
    return;
  }
  ancre_ = ligne_a(y);
  dans_l_ancre_ = std::max(0.0f, y - hauteur_avant(ancre_));
}

void EtatDeListe::borner() {
  if (ancre_ >= hauteurs_.size()) {
    ancre_ = hauteurs_.empty() ? 0 : hauteurs_.size() - 1;
    dans_l_ancre_ = 0;
  }
  const float h = haut();
  const float max = std::max(0.0f, hauteur_du_contenu() - vue_);
  if (h > max || (!hauteurs_.empty() && dans_l_ancre_ >= hauteurs_[ancre_])) {
    const bool glisse = glissement_en_cours();
    const double figee = figee_;
    figee_ = -1;
    defiler_a(std::min(h, max));
    figee_ = glisse ? figee : -1;
  }
}

float EtatDeListe::plage_de_barre() const {
  const double contenu = glissement_en_cours() ? figee_ : total_;
  return static_cast<float>(contenu) - vue_;
}

float EtatDeListe::decalage_de_barre() const {
  const double correction = glissement_en_cours() ? total_ - figee_ : 0.0;
  return -static_cast<float>(haut() - correction);
}

void EtatDeListe::debut_de_glissement() {
  if (!glissement_en_cours()) figee_ = total_;
}

ListeVirtuelle::ListeVirtuelle(std::shared_ptr<EtatDeListe> etat, ConstructeurDeLigne construire)
    : etat_(std::move(etat)), construire_(std::move(construire)) {
  style_.largeur = Dimension::pourcent(100);
  style_.hauteur = Dimension::pourcent(100);
  style_.debordement = Debordement::cache;
}

std::unique_ptr<ListeVirtuelle> liste_virtuelle(std::shared_ptr<EtatDeListe> etat, ConstructeurDeLigne construire) {
  return std::make_unique<ListeVirtuelle>(std::move(etat), std::move(construire));
}

IdNoeud ListeVirtuelle::demander_mise_en_page(ContexteDeFenetre& cx) {
  noeud_ = cx.mise_en_page().nouveau(style_.mise_en_page(cx.taille_rem(), cx.dans_un_bloc()));
  return noeud_;
}

bool ListeVirtuelle::construire_les_lignes(const Bornes& bornes, ContexteDeFenetre& cx) {
  lignes_.clear();
  EtatDeListe& e = *etat_;
  ArbreDeMiseEnPage& arbre = cx.mise_en_page();
  StyleDeMiseEnPage colonne;
  colonne.direction = DirectionFlex::colonne;
  colonne.largeur = Longueur::px(bornes.largeur);
  float y = bornes.y - e.dans_la_premiere();
  for (std::size_t i = e.premiere_ligne(); i < e.nombre() && y < bornes.bas(); ++i) {
    ElementBoite ligne = construire_(i, cx);
    if (!ligne) ligne = div();
    const IdNoeud n = ligne->demander_mise_en_page(cx);
    const IdNoeud enveloppe = arbre.nouveau(colonne, {n});
    arbre.calculer(enveloppe, bornes.largeur, std::nullopt);
    const Disposition& d = arbre.disposition(n);
    e.fixer_hauteur(i, d.hauteur);
    lignes_.push_back({std::move(ligne), Bornes{bornes.x + d.x, y + d.y, d.largeur, d.hauteur}});
    y += d.hauteur;
  }
  // Rows measured shorter than their estimate may leave the viewport's
  // bottom empty past the last row: the position moves up once.
  const float avant = e.haut();
  e.borner();
  return e.haut() == avant;
}

void ListeVirtuelle::pre_peindre(const Bornes& bornes, ContexteDeFenetre& cx) {
  EtatDeListe& e = *etat_;
  e.fixer_hauteur_de_vue(bornes.hauteur);
  e.borner();
  if (!construire_les_lignes(bornes, cx)) construire_les_lignes(bornes, cx);
  zone_ = cx.inserer_zone(bornes);
  cx.pousser_masque(bornes);
  for (Ligne& l : lignes_) l.element->pre_peindre(l.bornes, cx);
  cx.retirer_masque();
}

void ListeVirtuelle::peindre(const Bornes& bornes, ContexteDeFenetre& cx) {
  cx.pousser_masque(bornes);
  for (Ligne& l : lignes_) l.element->peindre(l.bornes, cx);
  cx.retirer_masque();
  if (!zone_) return;
  const IdZone zone = *zone_;
  std::weak_ptr<EtatDeListe> faible = etat_;
  cx.ecouter_souris([zone, faible](const plateforme::EvenementDEntree& ev, Phase phase, Propagation& p,
                                   ContexteDeFenetre& c) {
    const auto* m = std::get_if<plateforme::Molette>(&ev);
    if (!m || phase != Phase::remontee || !c.est_survolee(zone)) return;
    auto etat = faible.lock();
    if (!etat) return;
    float dy = 0;
    if (const auto* l = std::get_if<plateforme::DeltaEnLignes>(&m->delta)) dy = static_cast<float>(l->y) * Div::pixels_par_ligne;
    else if (const auto* px = std::get_if<plateforme::DeltaEnPixels>(&m->delta)) dy = static_cast<float>(px->y);
    const float avant = etat->haut();
    etat->defiler_de(dy);
    if (etat->haut() == avant) return;
    c.demander_image();
    p.arreter();
  });
}

}  // namespace orvath::cadriciel::cadre
