#include "cadriciel/cadre/elements/contexte_de_fenetre.hpp"

#include <algorithm>

namespace orvath::cadriciel::cadre {

Bornes ContexteDeFenetre::bornes_de(IdNoeud noeud, const Bornes& parent) const {
  const Disposition& d = arbre_.disposition(noeud);
  return {parent.x + d.x, parent.y + d.y, d.largeur, d.hauteur};
}

void ContexteDeFenetre::dessiner(Element& racine, float largeur, float hauteur) {
  largeur_ = largeur;
  hauteur_ = hauteur;
  arbre_.vider();
  noeuds_des_enfants_.clear();
  scene_.vider();
  zones_.clear();
  survolees_.clear();
  groupes_.clear();
  ecouteurs_.clear();
  curseurs_.clear();
  styles_de_texte_.resize(1);
  opacites_.assign(1, 1.0f);
  const Bornes fenetre{0, 0, largeur, hauteur};
  masques_.assign(1, fenetre);
  chemin_.clear();
  longueurs_du_chemin_.clear();
  precedent_ = std::move(courant_);
  courant_.clear();
  image_demandee_ = false;
  echeance_.reset();
  accessibilite_.vider();
  saisie_.reset();
  entites_.clear();
  differes_.clear();
  dispatch_.commencer_l_image();

  const IdNoeud noeud = racine.demander_mise_en_page(*this);
  arbre_.calculer(noeud, largeur, hauteur);
  const Bornes bornes = bornes_de(noeud, fenetre);
  racine.pre_peindre(bornes, *this);
  preparer_les_differes();
  calculer_survol();
  racine.peindre(bornes, *this);
  peindre_les_differes();

  curseur_ = plateforme::Curseur::fleche;
  for (const auto& [c, zone] : curseurs_) {
    if (est_survolee(zone)) curseur_ = c;
  }
  // States not reached this frame belong to elements that are gone.
  precedent_.clear();
}

IdZone ContexteDeFenetre::inserer_zone(const Bornes& bornes, Occultation occultation) {
  zones_.push_back({bornes.intersection(masque()), occultation});
  return static_cast<IdZone>(zones_.size() - 1);
}

bool ContexteDeFenetre::zone_contient(IdZone zone, plateforme::Point p) const {
  return zone < zones_.size() && zones_[zone].bornes.contient(static_cast<float>(p.x), static_cast<float>(p.y));
}

void ContexteDeFenetre::calculer_survol() {
  survolees_.assign(zones_.size(), false);
  if (!pointeur_) return;
  // From the topmost zone down, until an opaque one stops the pointer.
  for (std::size_t i = zones_.size(); i-- > 0;) {
    if (!zone_contient(static_cast<IdZone>(i), *pointeur_)) continue;
    survolees_[i] = true;
    if (zones_[i].occultation == Occultation::totale) break;
  }
}

bool ContexteDeFenetre::est_survolee(IdZone zone) const { return zone < survolees_.size() && survolees_[zone]; }

std::optional<IdZone> ContexteDeFenetre::zone_du_groupe(const std::string& nom) const {
  for (auto it = groupes_.rbegin(); it != groupes_.rend(); ++it) {
    if (it->nom == nom) return it->zone;
  }
  return std::nullopt;
}

bool ContexteDeFenetre::groupe_enfonce(const std::string& nom) const {
  for (auto it = groupes_.rbegin(); it != groupes_.rend(); ++it) {
    if (it->nom == nom) return it->enfonce && *it->enfonce;
  }
  return false;
}

void ContexteDeFenetre::differer(ElementBoite element, const Ancrage& ancrage, int priorite, const Bornes& parent) {
  if (!element) return;
  Differe d;
  d.element = std::move(element);
  d.ancrage = ancrage;
  d.priorite = priorite;
  d.parent = parent;
  d.chemin = chemin_;
  d.style = style_de_texte();
  differes_.push_back(std::move(d));
}

void ContexteDeFenetre::preparer_les_differes() {
  // An overlay may declare overlays of its own: they join the list.
  const Bornes fenetre{0, 0, largeur_, hauteur_};
  for (std::size_t i = 0; i < differes_.size(); ++i) {
    chemin_ = differes_[i].chemin;
    longueurs_du_chemin_.clear();
    styles_de_texte_.assign(1, differes_[i].style);
    masques_.assign(1, fenetre);
    const IdNoeud noeud = differes_[i].element->demander_mise_en_page(*this);
    // Shrunk to fit, as an absolutely positioned box: as wide as its
    // content wants, within the window.
    arbre_.calculer(noeud, std::nullopt, std::nullopt);
    if (arbre_.disposition(noeud).largeur > largeur_ || arbre_.disposition(noeud).hauteur > hauteur_)
      arbre_.calculer(noeud, largeur_, hauteur_);
    const Disposition& d = arbre_.disposition(noeud);
    differes_[i].bornes = placer_ancre(differes_[i].ancrage, differes_[i].parent, d.largeur, d.hauteur, largeur_,
                                       hauteur_);
    // The list may grow (and move) while the overlay prepares.
    Element* e = differes_[i].element.get();
    const Bornes b = differes_[i].bornes;
    e->pre_peindre(b, *this);
  }
  chemin_.clear();
  longueurs_du_chemin_.clear();
  styles_de_texte_.resize(1);
  masques_.assign(1, fenetre);
}

void ContexteDeFenetre::peindre_les_differes() {
  std::vector<std::size_t> ordre(differes_.size());
  for (std::size_t i = 0; i < ordre.size(); ++i) ordre[i] = i;
  std::stable_sort(ordre.begin(), ordre.end(),
                   [&](std::size_t a, std::size_t b) { return differes_[a].priorite < differes_[b].priorite; });
  const Bornes fenetre{0, 0, largeur_, hauteur_};
  for (std::size_t i : ordre) {
    Differe& d = differes_[i];
    chemin_ = d.chemin;
    longueurs_du_chemin_.clear();
    styles_de_texte_.assign(1, d.style);
    masques_.assign(1, fenetre);
    opacites_.assign(1, 1.0f);
    accessibilite_.a_la_racine([&] { d.element->peindre(d.bornes, *this); });
  }
  chemin_.clear();
  longueurs_du_chemin_.clear();
  styles_de_texte_.resize(1);
}

void ContexteDeFenetre::demander_curseur(plateforme::Curseur c, IdZone zone) { curseurs_.emplace_back(c, zone); }

void ContexteDeFenetre::pousser_id(const std::string& id) {
  longueurs_du_chemin_.push_back(chemin_.size());
  chemin_ += '/';
  chemin_ += id;
}

void ContexteDeFenetre::retirer_id() {
  chemin_.resize(longueurs_du_chemin_.back());
  longueurs_du_chemin_.pop_back();
}

bool ContexteDeFenetre::souris(const plateforme::EvenementDEntree& e) {
  const std::vector<bool> avant = survolees_;
  if (const auto* d = std::get_if<plateforme::PointeurDeplace>(&e)) pointeur_ = d->position;
  else if (const auto* b = std::get_if<plateforme::BoutonEnfonce>(&e)) pointeur_ = b->position;
  else if (const auto* r = std::get_if<plateforme::BoutonRelache>(&e)) pointeur_ = r->position;
  else if (const auto* m = std::get_if<plateforme::Molette>(&e)) pointeur_ = m->position;
  else if (std::holds_alternative<plateforme::PointeurSorti>(e)) pointeur_.reset();
  calculer_survol();
  if (survolees_ != avant) image_demandee_ = true;

  Propagation propagation;
  // A listener may register nothing new (listeners are rebuilt by the next
  // frame only), so the list is stable while dispatching.
  const auto ecouteurs = ecouteurs_;
  for (const auto& ecouteur : ecouteurs) {
    ecouteur(e, Phase::capture, propagation, *this);
    if (propagation.arretee()) return true;
  }
  for (auto it = ecouteurs.rbegin(); it != ecouteurs.rend(); ++it) {
    (*it)(e, Phase::remontee, propagation, *this);
    if (propagation.arretee()) return true;
  }
  return image_demandee_;
}

}  // namespace orvath::cadriciel::cadre
