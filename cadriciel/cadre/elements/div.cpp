#include "cadriciel/cadre/elements/div.hpp"

#include <algorithm>

namespace orvath::cadriciel::cadre {

std::unique_ptr<Div> div() { return std::make_unique<Div>(); }

float decalage_pour_montrer(float y, float hauteur_de_vue, float haut, float bas, float marge_haut,
                            float marge_bas) {
  if (haut - marge_haut < y || bas - haut > hauteur_de_vue - marge_haut - marge_bas) return haut - marge_haut;
  if (bas + marge_bas > y + hauteur_de_vue) return bas + marge_bas - hauteur_de_vue;
  return y;
}

Coins rayons_dans(const Coins& r, const Bornes& b) {
  // As CSS does: when two radii of a side add up to more than the side,
  // all four shrink by the same factor (a pill keeps round ends).
  float f = 1;
  const auto borner = [&](float a, float c, float cote) {
    if (a + c > cote && a + c > 0) f = std::min(f, std::max(cote, 0.0f) / (a + c));
  };
  borner(r.haut_gauche, r.haut_droite, b.largeur);
  borner(r.bas_gauche, r.bas_droite, b.largeur);
  borner(r.haut_gauche, r.bas_gauche, b.hauteur);
  borner(r.haut_droite, r.bas_droite, b.hauteur);
  if (f >= 1) return r;
  return {r.haut_gauche * f, r.haut_droite * f, r.bas_droite * f, r.bas_gauche * f};
}

Div::~Div() {
  // Siblings go one after the other, not by recursion along the list.
  while (premier_) premier_ = std::move(premier_->suivant_);
}

Div& Div::enfant(ElementBoite e) {
  if (!e) return *this;
  Element* nouveau = e.get();
  if (dernier_) dernier_->suivant_ = std::move(e);
  else premier_ = std::move(e);
  dernier_ = nouveau;
  return *this;
}

Div& Div::enfant_au_debut(ElementBoite e) {
  if (!e) return *this;
  if (!premier_) return enfant(std::move(e));
  e->suivant_ = std::move(premier_);
  premier_ = std::move(e);
  return *this;
}

Div& Div::enfants(std::vector<ElementBoite> e) {
  for (auto& x : e) enfant(std::move(x));
  return *this;
}

bool Div::a_besoin_d_une_zone() const {
  return survol_ || actif_ || groupe_ || style_.curseur || occultation_ == Occultation::totale || focus_cible_ ||
         !enfonces_.empty() || !relaches_.empty() || !deplacements_.empty() || !molettes_.empty() ||
         !clics_.empty() || !survols_.empty() || !relaches_partout_.empty() || !glissements_.empty() ||
         !enfonces_dehors_.empty() ||
         info_bulle_ || style_.debordement == Debordement::defilement;
}

bool Div::a_un_noeud_de_dispatch() const {
  // A box without context, focus or key listener adds nothing to the
  // focus path: its children hang from its nearest ancestor that does.
  return contexte_ || focus_cible_ || !touches_.empty() || !actions_.empty() || !saisies_.empty();
}

IdNoeud Div::demander_mise_en_page(ContexteDeFenetre& cx) {
  for (const auto& f : a_la_mise_en_page_) f(style_, cx);
  if (id_) cx.pousser_id(*id_);
  const bool texte = !style_.texte.est_vide();
  if (texte) {
    StyleDeTexte s = cx.style_de_texte();
    style_.texte.appliquer(s, cx.taille_rem());
    cx.pousser_style_de_texte(std::move(s));
  }
  const bool parent_bloc = cx.dans_un_bloc();
  cx.fixer_dans_un_bloc(style_.affichage == ModeDAffichage::bloc);
  // The children's nodes gather on the window's stack, above those of the
  // boxes around this one, and leave it once this node holds them.
  std::vector<IdNoeud>& pile = cx.noeuds_des_enfants();
  const std::size_t debut = pile.size();
  for (Element* e = premier_.get(); e; e = e->suivant_.get()) {
    const IdNoeud n = e->demander_mise_en_page(cx);
    pile.push_back(n);
  }
  cx.fixer_dans_un_bloc(parent_bloc);
  if (texte) cx.retirer_style_de_texte();
  if (id_) cx.retirer_id();
  noeud_ = cx.mise_en_page().nouveau(style_.mise_en_page(cx.taille_rem(), parent_bloc),
                                     std::span<const IdNoeud>(pile).subspan(debut));
  pile.resize(debut);
  return noeud_;
}

void Div::pre_peindre(const Bornes& bornes, ContexteDeFenetre& cx) {
  if (style_.affichage == ModeDAffichage::aucun) return;
  if (id_) {
    cx.pousser_id(*id_);
    if (actif_ || !clics_.empty() || groupe_ || !glissements_.empty()) enfonce_ = cx.etat<bool>("enfonce", false);
    if (style_.debordement == Debordement::defilement && !poignee_)
      defilement_ = cx.etat<PoigneeDeDefilement>("defilement");
    if (arret_ && !focus_cible_) {
      auto poignee = cx.etat<std::optional<IdFocus>>("focus");
      if (!*poignee) *poignee = cx.dispatch().nouvelle_poignee();
      focus_cible_ = **poignee;
    }
    if (info_bulle_) info_ = cx.etat<EtatDInfoBulle>("info-bulle");
  }
  if (poignee_ && style_.debordement == Debordement::defilement) defilement_ = poignee_;
  zone_.reset();
  if (a_besoin_d_une_zone()) zone_ = cx.inserer_zone(bornes, occultation_);
  if (info_) {
    // The pointer as the last event left it: inside this box (within the
    // clip), it rests since `depuis`.
    const auto p = cx.pointeur();
    const bool dedans = p && cx.zone_contient(*zone_, *p);
    EtatDInfoBulle& e = *info_;
    e.montree = false;
    if (!dedans) {
      e = EtatDInfoBulle{};
    } else {
      if (!e.depuis) {
        e.depuis = cx.maintenant();
        e.position = *p;
      }
      // Hidden by a press until the pointer leaves; else shown once the
      // rest is long enough, or a frame asked for at that time.
      const auto echeance = *e.depuis + delai_d_info_bulle;
      if (!e.cachee && cx.maintenant() >= echeance) {
        if (auto contenu = info_bulle_(cx)) {
          Ancrage a;
          a.point = Point2{static_cast<float>(e.position.x), static_cast<float>(e.position.y) + decalage_d_info_bulle};
          cx.differer(std::move(contenu), a, 2, bornes);
          e.montree = true;
        }
      } else if (!e.cachee) {
        cx.demander_image_a(echeance);
      }
    }
  }

  // The scroll range: how far the children reach past the padding box.
  const ArbreDeMiseEnPage& arbre = cx.mise_en_page();
  const std::span<const IdNoeud> noeuds = arbre.enfants(noeud_);
  float etendue_x = 0, etendue_y = 0;
  for (IdNoeud n : noeuds) {
    const Disposition& d = arbre.disposition(n);
    etendue_x = std::max(etendue_x, d.x + d.largeur);
    etendue_y = std::max(etendue_y, d.y + d.hauteur);
  }
  const Cotes<float>& remplissage = arbre.remplissage(noeud_);
  defilement_max_x_ = std::max(0.0f, etendue_x + remplissage.droite + style_.bordures.droite - bornes.largeur);
  defilement_max_y_ = std::max(0.0f, etendue_y + remplissage.bas + style_.bordures.bas - bornes.hauteur);
  decalage_x_ = 0;
  decalage_y_ = 0;
  if (defilement_) {
    PoigneeDeDefilement& d = *defilement_;
    d.max_x = defilement_max_x_;
    d.max_y = defilement_max_y_;
    d.bornes = bornes;
    d.enfants.clear();
    for (IdNoeud n : noeuds) d.enfants.push_back(cx.bornes_de(n, bornes));
    if (d.a_montrer) {
      if (*d.a_montrer < d.enfants.size()) {
        const Bornes& e = d.enfants[*d.a_montrer];
        d.y = decalage_pour_montrer(d.y, bornes.hauteur, e.y - bornes.y, e.bas() - bornes.y, remplissage.haut,
                                    remplissage.bas);
      }
      d.a_montrer.reset();
    }
    // The content may have shrunk since the offset was set.
    defilement_->x = std::clamp(defilement_->x, 0.0f, defilement_max_x_);
    defilement_->y = std::clamp(defilement_->y, 0.0f, defilement_max_y_);
    decalage_x_ = -defilement_->x;
    decalage_y_ = -defilement_->y;
  }

  const bool masque = style_.debordement != Debordement::visible;
  if (masque) {
    cx.pousser_masque({bornes.x + style_.bordures.gauche, bornes.y + style_.bordures.haut,
                       bornes.largeur - style_.bordures.gauche - style_.bordures.droite,
                       bornes.hauteur - style_.bordures.haut - style_.bordures.bas});
  }
  if (groupe_ && zone_) cx.pousser_groupe(*groupe_, *zone_);
  std::size_t i = 0;
  std::vector<Bornes> des_enfants;
  for (Element* e = premier_.get(); e; e = e->suivant_.get(), ++i) {
    // Read again for each child: a child may add nodes to the tree while
    // it prepares (a virtualised list lays out its rows), which moves the
    // storage of the children lists.
    const Bornes b = cx.bornes_de(cx.mise_en_page().enfants(noeud_)[i], bornes).decalee(decalage_x_, decalage_y_);
    if (apres_les_enfants_) des_enfants.push_back(b);
    e->pre_peindre(b, cx);
  }
  if (apres_les_enfants_) apres_les_enfants_(des_enfants, cx);
  if (groupe_ && zone_) cx.retirer_groupe();
  if (masque) cx.retirer_masque();
  if (id_) cx.retirer_id();
}

const Style& Div::style_peint(ContexteDeFenetre& cx, std::optional<Style>& copie) const {
  const auto appliquer = [&](const RaffinementDeStyle& r) {
    if (!copie) copie.emplace(style_);
    r(*copie);
  };
  for (const auto& [groupe, r] : survols_de_groupe_) {
    const auto zone = cx.zone_du_groupe(groupe);
    if (zone && cx.est_survolee(*zone)) appliquer(r);
  }
  if (survol_ && zone_ && cx.est_survolee(*zone_)) appliquer(survol_);
  for (const auto& [groupe, r] : actifs_de_groupe_)
    if (cx.groupe_enfonce(groupe)) appliquer(r);
  if (focus_ && focus_cible_ && cx.dispatch().est_focalise(*focus_cible_)) appliquer(focus_);
  if (focus_visible_ && focus_cible_ && cx.dispatch().focus_visible(*focus_cible_)) appliquer(focus_visible_);
  if (actif_ && est_active()) appliquer(actif_);
  return copie ? *copie : style_;
}

void Div::peindre(const Bornes& bornes, ContexteDeFenetre& cx) {
  if (style_.affichage == ModeDAffichage::aucun) return;
  if (id_) cx.pousser_id(*id_);
  // The group holds for the box's own styles too.
  if (groupe_ && zone_) cx.pousser_groupe(*groupe_, *zone_, enfonce_);
  std::optional<Style> copie;
  const Style& s = style_peint(cx, copie);
  cx.pousser_opacite(s.opacite);
  const float opacite = cx.opacite();
  Scene& scene = cx.scene_en_cours();
  if (opacite > 0) {
    for (const OmbreDeBoite& o : s.ombres) {
      if (o.couleur.est_transparente() || o.interieure) continue;
      Ombre ombre;
      ombre.bornes = bornes.decalee(o.decalage_x, o.decalage_y).agrandie(o.etalement);
      ombre.masque = cx.masque();
      ombre.couleur = o.couleur.avec_opacite(opacite);
      ombre.rayons = rayons_dans(s.rayons, bornes);
      ombre.flou = o.flou;
      ombre.bornes_element = bornes;
      ombre.rayons_element = rayons_dans(s.rayons, bornes);
      scene.ajouter(std::move(ombre));
    }
    const bool bordee = s.bordures.haut > 0 || s.bordures.droite > 0 || s.bordures.bas > 0 || s.bordures.gauche > 0;
    const bool fond = (s.fond && !s.fond->est_transparente()) || s.degrade;
    if (fond || (bordee && !s.couleur_de_bordure.est_transparente())) {
      Quadrilatere q;
      q.bornes = bornes;
      q.masque = cx.masque();
      q.fond = s.fond && !s.degrade ? s.fond->avec_opacite(opacite) : Couleur{};
      q.couleur_de_bordure = s.couleur_de_bordure.avec_opacite(opacite);
      q.bordures = s.bordures;
      q.rayons = rayons_dans(s.rayons, bornes);
      if (s.degrade) {
        q.degrade = *s.degrade;
        for (auto& a : q.degrade->arrets) a.couleur = a.couleur.avec_opacite(opacite);
      }
      scene.ajouter(std::move(q));
    }
    for (const OmbreDeBoite& o : s.ombres) {
      if (o.couleur.est_transparente() || !o.interieure) continue;
      Ombre ombre;
      ombre.bornes = bornes.decalee(o.decalage_x, o.decalage_y).agrandie(-o.etalement);
      ombre.masque = cx.masque();
      ombre.couleur = o.couleur.avec_opacite(opacite);
      ombre.rayons = rayons_dans(s.rayons, bornes);
      ombre.flou = o.flou;
      ombre.interieure = true;
      ombre.bornes_element = bornes;
      ombre.rayons_element = rayons_dans(s.rayons, bornes);
      scene.ajouter(std::move(ombre));
    }
  }
  if (zone_ && s.curseur) cx.demander_curseur(*s.curseur, *zone_);

  ArbreDeDispatch& d = cx.dispatch();
  const bool dispatch = a_un_noeud_de_dispatch();
  if (dispatch) {
    d.pousser_noeud();
    if (contexte_) d.fixer_contexte(*contexte_);
    if (focus_cible_) d.fixer_focus(*focus_cible_);
    for (auto& e : touches_) d.ecouter_touche(e);
    for (auto& [nom, e] : actions_) d.ecouter_action(nom, e);
    for (auto& e : saisies_) d.ecouter_saisie(e);
    if (arret_ && focus_cible_) d.ajouter_arret(*focus_cible_, bornes);
    if (focus_cible_ && !clics_.empty()) {
      // Enter and Space click the focused box, at its centre.
      auto clics = clics_;
      ContexteDeFenetre* fenetre = &cx;
      const plateforme::Point centre{bornes.x + bornes.largeur / 2, bornes.y + bornes.hauteur / 2};
      d.fixer_activation([clics, fenetre, centre] {
        const Clic c{centre, 1, {}, true};
        for (const auto& f : clics) f(c, *fenetre);
        fenetre->demander_image();
      });
    }
  }
  if (accessible_) {
    const bool focalise = focus_cible_ && d.est_focalise(*focus_cible_);
    cx.accessibilite().ouvrir(*accessible_, bornes, focus_cible_.has_value(), focalise);
  }
  ecouter(cx);

  const bool texte = !style_.texte.est_vide() || s.texte.couleur != style_.texte.couleur;
  if (texte) {
    StyleDeTexte st = cx.style_de_texte();
    s.texte.appliquer(st, cx.taille_rem());
    cx.pousser_style_de_texte(std::move(st));
  }
  const bool masque = style_.debordement != Debordement::visible;
  if (masque) {
    cx.pousser_masque({bornes.x + style_.bordures.gauche, bornes.y + style_.bordures.haut,
                       bornes.largeur - style_.bordures.gauche - style_.bordures.droite,
                       bornes.hauteur - style_.bordures.haut - style_.bordures.bas});
  }
  const std::span<const IdNoeud> noeuds = cx.mise_en_page().enfants(noeud_);
  std::size_t i = 0;
  for (Element* e = premier_.get(); e; e = e->suivant_.get(), ++i)
    e->peindre(cx.bornes_de(noeuds[i], bornes).decalee(decalage_x_, decalage_y_), cx);
  if (masque) cx.retirer_masque();
  if (texte) cx.retirer_style_de_texte();
  if (accessible_) cx.accessibilite().fermer();
  if (dispatch) d.retirer_noeud();
  cx.retirer_opacite();
  if (groupe_ && zone_) cx.retirer_groupe();
  if (id_) cx.retirer_id();
}

void Div::ecouter(ContexteDeFenetre& cx) {
  if (!zone_) return;
  const IdZone zone = *zone_;
  // The listeners outlive this element (they run between frames): they
  // take what they need by value.
  for (auto& [phase_voulue, f] : enfonces_) {
    cx.ecouter_souris([zone, phase_voulue, f](const plateforme::EvenementDEntree& e, Phase phase, Propagation& p,
                                              ContexteDeFenetre& c) {
      const auto* b = std::get_if<plateforme::BoutonEnfonce>(&e);
      if (b && phase == phase_voulue && c.est_survolee(zone)) f(*b, p, c);
    });
  }
  for (auto& [phase_voulue, f] : relaches_) {
    cx.ecouter_souris([zone, phase_voulue, f](const plateforme::EvenementDEntree& e, Phase phase, Propagation& p,
                                              ContexteDeFenetre& c) {
      const auto* b = std::get_if<plateforme::BoutonRelache>(&e);
      if (b && phase == phase_voulue && c.est_survolee(zone)) f(*b, p, c);
    });
  }
  for (auto& [phase_voulue, f] : deplacements_) {
    cx.ecouter_souris([zone, phase_voulue, f](const plateforme::EvenementDEntree& e, Phase phase, Propagation& p,
                                              ContexteDeFenetre& c) {
      const auto* b = std::get_if<plateforme::PointeurDeplace>(&e);
      if (b && phase == phase_voulue && c.est_survolee(zone)) f(*b, p, c);
    });
  }
  for (auto& [phase_voulue, f] : molettes_) {
    cx.ecouter_souris([zone, phase_voulue, f](const plateforme::EvenementDEntree& e, Phase phase, Propagation& p,
                                              ContexteDeFenetre& c) {
      const auto* b = std::get_if<plateforme::Molette>(&e);
      if (b && phase == phase_voulue && c.est_survolee(zone)) f(*b, p, c);
    });
  }
  for (auto& f : enfonces_dehors_) {
    cx.ecouter_souris([zone, f](const plateforme::EvenementDEntree& e, Phase phase, Propagation& p,
                                ContexteDeFenetre& c) {
      const auto* b = std::get_if<plateforme::BoutonEnfonce>(&e);
      if (b && phase == Phase::capture && !c.zone_contient(zone, b->position)) f(*b, p, c);
    });
  }
  for (auto& f : relaches_partout_) {
    cx.ecouter_souris([f](const plateforme::EvenementDEntree& e, Phase phase, Propagation& p, ContexteDeFenetre& c) {
      const auto* b = std::get_if<plateforme::BoutonRelache>(&e);
      if (b && phase == Phase::capture) f(*b, p, c);
    });
  }
  if (!survols_.empty()) {
    // The hover as this frame found it; a change is told once.
    auto avant = std::make_shared<bool>(cx.est_survolee(zone));
    auto survols = survols_;
    cx.ecouter_souris([zone, survols, avant](const plateforme::EvenementDEntree&, Phase phase, Propagation&,
                                             ContexteDeFenetre& c) {
      if (phase != Phase::capture) return;
      const bool maintenant = c.est_survolee(zone);
      if (maintenant == *avant) return;
      *avant = maintenant;
      for (const auto& f : survols) f(maintenant, c);
    });
  }
  if (focus_cible_) {
    const IdFocus cible = *focus_cible_;
    cx.ecouter_souris([zone, cible](const plateforme::EvenementDEntree& e, Phase phase, Propagation&,
                                    ContexteDeFenetre& c) {
      const auto* b = std::get_if<plateforme::BoutonEnfonce>(&e);
      if (!b || phase != Phase::remontee || b->bouton != plateforme::BoutonSouris::gauche || !c.est_survolee(zone))
        return;
      if (!c.dispatch().est_focalise(cible)) {
        c.dispatch().focaliser(cible);
        c.demander_image();
      }
    });
  }
  if (enfonce_) {
    auto enfonce = enfonce_;
    auto clics = clics_;
    cx.ecouter_souris([zone, enfonce, clics](const plateforme::EvenementDEntree& e, Phase phase, Propagation&,
                                             ContexteDeFenetre& c) {
      if (const auto* b = std::get_if<plateforme::BoutonEnfonce>(&e)) {
        if (phase == Phase::remontee && b->bouton == plateforme::BoutonSouris::gauche && c.est_survolee(zone)) {
          *enfonce = true;
          c.demander_image();
        }
      } else if (const auto* r = std::get_if<plateforme::BoutonRelache>(&e)) {
        // Released anywhere: the press ends; a click only over the box.
        if (phase != Phase::capture || r->bouton != plateforme::BoutonSouris::gauche || !*enfonce) return;
        *enfonce = false;
        c.demander_image();
        if (c.est_survolee(zone)) {
          const Clic clic{r->position, r->nombre_de_clics, r->modificateurs, false};
          for (const auto& f : clics) f(clic, c);
        }
      }
    });
  }
  if (!glissements_.empty() && enfonce_) {
    // The box holds the pointer while the press that began on it lasts.
    auto enfonce = enfonce_;
    auto glissements = glissements_;
    cx.ecouter_souris([enfonce, glissements](const plateforme::EvenementDEntree& e, Phase phase, Propagation&,
                                             ContexteDeFenetre& c) {
      const auto* d = std::get_if<plateforme::PointeurDeplace>(&e);
      if (!d || phase != Phase::capture || !*enfonce) return;
      for (const auto& f : glissements) f(*d, c);
    });
  }
  if (info_) {
    auto info = info_;
    cx.ecouter_souris([zone, info](const plateforme::EvenementDEntree& e, Phase phase, Propagation&,
                                   ContexteDeFenetre& c) {
      if (phase != Phase::capture) return;
      const auto p = c.pointeur();
      const bool dedans = p && c.zone_contient(zone, *p);
      EtatDInfoBulle& s = *info;
      if (!dedans) {
        if (s.montree) c.demander_image();
        s = EtatDInfoBulle{};
        return;
      }
      if (std::holds_alternative<plateforme::BoutonEnfonce>(e)) {
        // A press hides the tooltip until the pointer leaves.
        if (s.montree) c.demander_image();
        s.cachee = true;
        return;
      }
      if (std::holds_alternative<plateforme::PointeurDeplace>(e) && !s.montree && !s.cachee) {
        // It rests from now on, here.
        s.depuis = c.maintenant();
        s.position = *p;
        c.demander_image_a(*s.depuis + delai_d_info_bulle);
      }
    });
  }
  if (defilement_) {
    auto defilement = defilement_;
    const float max_x = defilement_max_x_, max_y = defilement_max_y_;
    cx.ecouter_souris([zone, defilement, max_x, max_y](const plateforme::EvenementDEntree& e, Phase phase,
                                                       Propagation& p, ContexteDeFenetre& c) {
      const auto* m = std::get_if<plateforme::Molette>(&e);
      if (!m || phase != Phase::remontee || !c.est_survolee(zone)) return;
      float dx = 0, dy = 0;
      if (const auto* l = std::get_if<plateforme::DeltaEnLignes>(&m->delta)) {
        dx = static_cast<float>(l->x) * pixels_par_ligne;
        dy = static_cast<float>(l->y) * pixels_par_ligne;
      } else if (const auto* px = std::get_if<plateforme::DeltaEnPixels>(&m->delta)) {
        dx = static_cast<float>(px->x);
        dy = static_cast<float>(px->y);
      }
      const float x = std::clamp(defilement->x + dx, 0.0f, max_x);
      const float y = std::clamp(defilement->y + dy, 0.0f, max_y);
      // An inner scroller at its end lets the wheel reach the outer one.
      if (x == defilement->x && y == defilement->y) return;
      defilement->x = x;
      defilement->y = y;
      c.demander_image();
      p.arreter();
    });
  }
}

}  // namespace orvath::cadriciel::cadre
