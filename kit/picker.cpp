#include "kit/picker.hpp"

#include <algorithm>

#include "cadriciel/cadre/elements/animation.hpp"
#include "cadriciel/cadre/elements/canevas.hpp"
#include "cadriciel/cadre/elements/composant.hpp"
#include "cadriciel/cadre/elements/identifiant.hpp"
#include "cadriciel/cadre/elements/texte.hpp"
#include "kit/contraste.hpp"
#include "kit/controls.hpp"
#include "kit/etats.hpp"
#include "kit/glass.hpp"
#include "kit/hote_de_menu.hpp"
#include "kit/icones.hpp"
#include "kit/roles.hpp"

namespace orvath::kit {

using cadre::Dimension;
using cadre::Style;
using cadriciel::plateforme::Curseur;

namespace {

Couleur rgb(const Hsla& h) { return h.en_rgb(); }

void police(Style& s, float taille, std::uint16_t graisse, float ligne) {
  s.texte.famille = "IBM Plex Sans";
  s.texte.taille = Dimension::px(taille);
  s.texte.hauteur_de_ligne = ligne / taille;
  s.texte.graisse = graisse;
}

std::unique_ptr<cadre::Div> voile(const char* id, float rayon) {
  auto v = cadre::div();
  v->id(id).style([&](Style& s) {
    s.positionnement = cadre::Positionnement::absolu;
    s.encarts.haut = Dimension::px(0);
    s.encarts.gauche = Dimension::px(0);
    s.largeur = Dimension::pourcent(100);
    s.hauteur = Dimension::pourcent(100);
    s.rayons = {rayon, rayon, rayon, rayon};
  });
  return v;
}

// The label and its second line, as the toggle row draws them.
ElementBoite en_tete(const PPicker& p, const PRoles& r) {
  auto colonne = cadre::div();
  colonne->style([](Style& s) {
    s.direction = cadre::DirectionFlex::colonne;
    s.croissance = 1;
    s.retrecissement = 1;
    s.base = Dimension::px(0);
    s.largeur_min = Dimension::px(0);
    s.ecart_lignes = Dimension::px(2);
  });
  auto e = cadre::div();
  e->style([&](Style& s) {
    police(s, 13, 400, 16.9f);
    s.texte.couleur = rgb(r.texte_principal);
  });
  e->enfant(cadre::texte(p.label));
  colonne->enfant(std::move(e));
  if (p.description) {
    auto d = cadre::div();
    d->style([&](Style& s) {
      police(s, 10, 400, 13);
      s.texte.couleur = rgb(r.texte_secondaire);
    });
    d->enfant(cadre::texte(*p.description));
    colonne->enfant(std::move(d));
  }
  return colonne;
}

ElementBoite style_menu(const PPicker& p, ContexteDeFenetre& cx) {
  Application& app = *cx.application();
  const PTheme& theme = PTheme::global(app);
  const PRoles r = PRoles::de(theme);
  const HostHandle h = host_for_element(p.id, cx);
  const HostState& hs = h.lire();
  const bool actif = hs.open && !hs.closing;
  const auto appui = use_press_state(cadre::id_enfant(p.id, "face"), cx);
  const bool vivant = !p.pressed_override && !p.disabled;
  const bool enfonce = !p.disabled && p.pressed_override.value_or(appui.enfonce);
  const std::string texte = p.selected < p.options.size() ? p.options[p.selected] : "—";

  auto face = cadre::div();
  face->id("p-menu-face").groupe("p-menu-face").style([&](Style& s) {
    s.alignement_des_elements = cadre::Alignement::centre;
    s.ecart_colonnes = Dimension::px(8);
    s.hauteur = Dimension::px(28);
    s.remplissage = {Dimension::px(0), Dimension::px(10), Dimension::px(0), Dimension::px(13)};
    s.rayons = {100, 100, 100, 100};
    s.croissance = 0;
    s.retrecissement = 0;
    if (actif) {
      s.bordures = {1.5f, 1.5f, 1.5f, 1.5f};
      s.couleur_de_bordure = rgb(r.accent);
    }
    if (p.disabled) s.opacite = 0.45f;
  });
  face->enfant(glass_layer("p-menu-face-glass", PGlass::lifted(), enfonce, 100, false, app));
  auto v = voile("p-menu-face-veil", 100);
  const Couleur blanc = rgb(Hsla{0, 0, 1, legibility_veil_strength(app) * 0.6f});
  if (p.pressed_override == false && !p.disabled) v->style().fond = blanc;
  else if (vivant) v->survol_du_groupe("p-menu-face", [blanc](Style& s) { s.fond = blanc; });
  face->enfant(std::move(v));
  auto t = cadre::div();
  t->style([&](Style& s) {
    police(s, 13, 400, 16.9f);
    s.texte.couleur = rgb(r.etiquette_sur_verre);
  });
  auto tt = cadre::texte(texte);
  tt->une_ligne();
  t->enfant(std::move(tt));
  face->enfant(std::move(t));
  face->enfant(icon("caret-up-down", r.icone_sur_verre, 12));
  face->accessible({.role = cadre::RoleAccessible::bouton, .nom = p.label.empty() ? texte : p.label,
                    .valeur = texte, .desactive = p.disabled});
  if (vivant) {
    face->style().curseur = Curseur::main;
    track_press(*face, appui.poignee);
    face->arret_de_tabulation();
    face->focus_visible([c = rgb(r.accent.fois_alpha(0.8f))](Style& s) {
      s.bordures = {2, 2, 2, 2};
      s.couleur_de_bordure = c;
    });
    face->sur_clic([h](const Clic&, ContexteDeFenetre& x) {
      const HostState& st = h.lire();
      if (st.open && !st.closing) close_host_animated(h.faible(), x, *x.application());
      else open_host(h, HostAnchor::bounds(), x, *x.application());
    });
    ContexteDeFenetre* fenetre = &cx;
    face->sur_touche([h, p, fenetre](const cadriciel::plateforme::Frappe& f, cadre::Phase phase, cadre::Propagation& pr) {
      if (phase != cadre::Phase::remontee || !fenetre->application()) return;
      const HostState& st = h.lire();
      if (st.open && !st.closing) return;
      if (f.touche == "enter" || f.touche == "space") {
        pr.arreter();
        open_host(h, HostAnchor::bounds(), *fenetre, *fenetre->application());
        return;
      }
      const int delta = f.touche == "down" ? 1 : f.touche == "up" ? -1 : 0;
      if (delta == 0) return;
      pr.arreter();
      const auto i = p.stepped(delta);
      if (i && p.on_change) (*p.on_change)(*i, *fenetre, *fenetre->application());
    });
  }

  auto enveloppe = cadre::div();
  enveloppe->id(p.id).style([](Style& s) {
    s.croissance = 0;
    s.retrecissement = 0;
  });
  enveloppe->enfant(std::move(face));
  enveloppe->enfant(bounds_recorder(h));
  if (hs.open) enveloppe->enfant(host_menu_layer(h, p.menu(), Corner::TopLeft, cx, app));

  auto racine = cadre::div();
  racine->style([](Style& s) {
    s.alignement_des_elements = cadre::Alignement::centre;
    s.ecart_colonnes = Dimension::px(12);
    s.largeur = Dimension::pourcent(100);
  });
  if (!p.label.empty()) racine->enfant(en_tete(p, r));
  racine->enfant(std::move(enveloppe));
  return racine;
}

ElementBoite style_puces(const PPicker& p, ContexteDeFenetre& cx) {
  Application& app = *cx.application();
  const PTheme& theme = PTheme::global(app);
  const PRoles r = PRoles::de(theme);
  const auto [fond_choisi, texte_choisi] = readable_text_color(app);
  const float force = legibility_veil_strength(app) * 0.6f;
  auto rangee = cadre::div();
  rangee->style([&](Style& s) {
    s.croissance = 0;
    s.retrecissement = 0;
    s.ecart_colonnes = Dimension::px(6);
    if (p.disabled) s.opacite = 0.45f;
  });
  rangee->accessible({.role = cadre::RoleAccessible::groupe, .nom = p.label, .desactive = p.disabled});
  for (std::size_t i = 0; i < p.options.size(); ++i) {
    const bool choisie = i == p.selected;
    const auto appui = use_press_state(cadre::id_enfant(p.id, "p-chip-" + std::to_string(i)), cx);
    const bool enfonce = !p.disabled && p.pressed_override.value_or(appui.enfonce);
    auto puce = cadre::div();
    puce->id(cadre::id_nomme("p-chip", i)).groupe("p-chip").style([&](Style& s) {
      s.alignement_des_elements = cadre::Alignement::centre;
      s.hauteur = Dimension::px(28);
      s.remplissage = {Dimension::px(0), Dimension::px(13), Dimension::px(0), Dimension::px(13)};
      s.rayons = {100, 100, 100, 100};
      police(s, 12, choisie ? 600 : 500, 15.6f);
      s.texte.couleur = rgb(choisie ? texte_choisi : r.etiquette_sur_verre);
      if (choisie) s.fond = rgb(fond_choisi);
    });
    // The glass, swelling 2 % past the edges as the pop spring rises.
    if (!choisie) {
      const float x = cadre::suivre_avec_ressort(cx, cadre::id_enfant(p.id, "p-chip-glass-" + std::to_string(i)),
                                                 enfonce ? 1.0f : 0.0f, ressort_bond, 0.001f, theme.reduced_motion);
      const float niveau = std::clamp(x, 0.0f, 1.0f);
      const float encart = theme.reduced_motion ? 0.0f : std::min(-x, 0.25f) * 0.02f;
      auto verre = cadre::canevas([](const cadre::Bornes&, ContexteDeFenetre&) -> std::any { return {}; },
                                  [niveau, encart](const cadre::Bornes& b, std::any&, ContexteDeFenetre& c) {
                                    const cadre::Bornes e{b.x + encart * b.largeur, b.y + encart * b.hauteur,
                                                          b.largeur * (1 - 2 * encart), b.hauteur * (1 - 2 * encart)};
                                    paint_glass(PGlass::lifted(), e, c, 100, niveau);
                                  });
      verre->style([](Style& s) {
        s.positionnement = cadre::Positionnement::absolu;
        s.encarts.haut = Dimension::px(0);
        s.encarts.gauche = Dimension::px(0);
        s.largeur = Dimension::pourcent(100);
        s.hauteur = Dimension::pourcent(100);
      });
      puce->enfant(std::move(verre));
    }
    auto v = voile("p-chip-veil", 100);
    const Couleur teinte = choisie ? (fond_choisi.l > 0.5f ? Couleur{0, 0, 0, 0.1f} : Couleur{1, 1, 1, 0.14f})
                                   : rgb(Hsla{0, 0, 1, force});
    if (p.pressed_override == false && !p.disabled) v->style().fond = teinte;
    else if (!p.pressed_override && !p.disabled) v->survol_du_groupe("p-chip", [teinte](Style& s) { s.fond = teinte; });
    puce->enfant(std::move(v));
    auto t = cadre::texte(p.options[i]);
    t->une_ligne();
    puce->enfant(std::move(t));
    puce->accessible({.role = cadre::RoleAccessible::bouton, .nom = p.options[i], .selectionne = choisie,
                      .desactive = p.disabled});
    // A disabled row reports nothing (its chips stay inert).
    if (!p.disabled) {
      puce->style().curseur = Curseur::main;
      puce->focus_visible([c = rgb(r.accent.fois_alpha(0.8f))](Style& s) {
        s.bordures = {2, 2, 2, 2};
        s.couleur_de_bordure = c;
      });
      if (!p.pressed_override) track_press(*puce, appui.poignee);
      puce->arret_de_tabulation();
      if (p.on_change)
        puce->sur_clic([h = p.on_change, i](const Clic&, ContexteDeFenetre& c) { (*h)(i, c, *c.application()); });
    }
    rangee->enfant(std::move(puce));
  }
  auto racine = cadre::div();
  racine->style([](Style& s) {
    s.direction = cadre::DirectionFlex::colonne;
    s.ecart_lignes = Dimension::px(10);
    s.largeur = Dimension::pourcent(100);
  });
  if (!p.label.empty()) racine->enfant(en_tete(p, r));
  racine->enfant(std::move(rangee));
  return racine;
}

}  // namespace

std::optional<std::size_t> PPicker::stepped(int delta) const {
  if (options.empty()) return std::nullopt;
  const long long n = static_cast<long long>(options.size());
  const long long depart = static_cast<long long>(std::min<std::size_t>(selected, options.size()));
  return static_cast<std::size_t>(std::clamp(depart + delta, 0LL, n - 1));
}

PMenu PPicker::menu() const {
  PMenu m;
  m.initial = selected;
  m.max_height = 340;
  for (std::size_t i = 0; i < options.size(); ++i) {
    MenuItem it;
    it.id = cadre::id_nomme("p-menu-row", i);
    it.label = options[i];
    it.checked = i == selected;
    it.action = on_click([h = on_change, i](const Clic&, ContexteDeFenetre& cx, Application& app) {
      if (h) (*h)(i, cx, app);
    });
    m.item(std::move(it));
  }
  return m;
}

ElementBoite PPicker::element() && {
  return cadre::composant([p = std::move(*this)](ContexteDeFenetre& cx) -> ElementBoite {
    return p.chips ? style_puces(p, cx) : style_menu(p, cx);
  });
}

}  // namespace orvath::kit
