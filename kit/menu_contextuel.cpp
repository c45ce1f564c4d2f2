#include "kit/menu_contextuel.hpp"

#include <algorithm>

#include "cadriciel/cadre/elements/animation.hpp"
#include "cadriciel/cadre/elements/composant.hpp"
#include "cadriciel/cadre/elements/identifiant.hpp"
#include "cadriciel/cadre/elements/superposition.hpp"
#include "kit/roles.hpp"
#include "kit/tone.hpp"

namespace orvath::kit {

using cadre::Bornes;
using cadre::Dimension;
using cadre::Style;
using namespace std::chrono_literals;

float estimated_card_height(const std::vector<MenuEntry>& entries) {
  float h = 12;
  for (const auto& e : entries) {
    switch (e.kind) {
      case MenuEntryKind::Separator: h += 9; break;
      case MenuEntryKind::Header: h += 33; break;
      default: h += 30; break;
    }
  }
  return h;
}

SpotLayout spot_layout(float vw, float vh, const Bornes& t, bool has_pill, std::optional<std::pair<float, float>> pill,
                       std::optional<std::pair<float, float>> card, float estimated, bool trailing) {
  SpotLayout l;
  if (has_pill) {
    l.pill_w = pill ? pill->first : 300;
    l.pill_h = pill ? pill->second : 48;
  } else {
    l.pill_w = 0;
    l.pill_h = -10;
  }
  l.card_w = card ? card->first : 200;
  const float mh = card ? card->second : estimated;
  l.card_limit = std::max(vh - l.pill_h - 116, 120.0f);
  l.card_h = std::min(mh, l.card_limit);
  l.thing_h = std::min(t.hauteur, std::max(vh - l.pill_h - l.card_h - 44, 72.0f));
  l.thing_w = std::min(t.largeur, vw - 24);
  l.cut = l.thing_h < t.hauteur;
  const float pile = l.pill_h + 10 + l.thing_h + 10 + l.card_h;
  const float plus_bas = std::max(vh - 12 - pile, 12.0f);
  float px = t.x, cx = t.x, tx = t.x;
  if (trailing) {
    px = t.x + t.largeur - l.pill_w;
    cx = t.x + t.largeur - l.card_w;
    tx = t.x + t.largeur - l.thing_w;
  }
  const auto borner = [&](float x, float largeur) { return std::max(std::min(x, vw - largeur - 12), 12.0f); };
  l.pill_x = borner(px, l.pill_w);
  l.card_x = borner(cx, l.card_w);
  l.thing_x = borner(tx, l.thing_w);
  l.pill_y = std::min(std::max(t.y - l.pill_h - 10, 12.0f), plus_bas);
  l.thing_y = l.pill_y + l.pill_h + 10;
  l.card_y = l.thing_y + l.thing_h + 10;
  return l;
}

namespace {

Couleur rgb(const Hsla& h) { return h.en_rgb(); }

float ouverture(float t) {
  const float u = t - 1;
  return 1 + 2.1f * u * u * u + 1.1f * u * u;
}

// The eased progress of a one-shot animation keyed in the element state,
// asking for frames until it is over.
float progres(ContexteDeFenetre& cx, const cadre::CleDAnimation& cle, std::chrono::nanoseconds duree,
              float (*courbe)(float)) {
  struct Depart {
    std::optional<cadriciel::plateforme::Instant> instant;
  };
  auto d = cx.etat<Depart>("p-animation/" + cle.texte());
  if (!d->instant) d->instant = cx.instant();
  const auto a = cadre::avancement({cadre::EtapeDAnimation{duree, courbe}}, cx.instant() - *d->instant);
  if (!a.fini) cx.demander_image();
  return a.valeur;
}

std::unique_ptr<cadre::Div> plein(float x, float y, std::optional<float> l, std::optional<float> h) {
  auto d = cadre::div();
  d->style([&](Style& s) {
    s.positionnement = cadre::Positionnement::absolu;
    s.encarts.gauche = Dimension::px(x);
    s.encarts.haut = Dimension::px(y);
    s.largeur = l ? Dimension::px(*l) : Dimension::pourcent(100);
    s.hauteur = h ? Dimension::px(*h) : Dimension::pourcent(100);
  });
  return d;
}

ElementBoite spotlight(const PContextMenu& c, PMenu menu, const HostHandle& h, ContexteDeFenetre& cx,
                       Application& app) {
  const HostState& s = h.lire();
  const PTheme& theme = PTheme::global(app);
  const PRoles r = PRoles::de(theme);
  const PSpotStyle& spot = *c.spot;
  const Bornes t = *s.trigger_bounds;
  const float vw = cx.largeur(), vh = cx.hauteur();
  const SpotLayout l = spot_layout(vw, vh, t, menu.pill && *menu.pill, s.spot_measure->pill_size,
                                   s.spot_measure->card_size, estimated_card_height(normalize_entries(menu.entries)),
                                   spot.trailing);
  const bool closing = s.closing;
  const std::uint64_t g = s.generation;
  const PCloser fin = host_closer(h.faible());
  const cadre::CleDAnimation cle_voile{"p-spot-veil", 2 * g + (closing ? 1 : 0)};
  const float e = closing ? progres(cx, cle_voile, 170ms, [](float x) { return x * x; })
                          : progres(cx, cle_voile, 340ms, ouverture);
  const float visible = std::clamp(closing ? 1 - e : e, 0.0f, 1.0f);

  // The veil.
  auto voile = plein(0, 0, vw, vh);
  voile->id("p-spot-veil");
  const Hsla base = r.couleur_de_voile;
  voile->style([&](Style& st) {
    st.fond = rgb(theme.dark ? base.fois_alpha(0.74f) : mix_hsla(base, Hsla{0, 0, 1, 1}, 0.3f).fois_alpha(0.85f));
    st.opacite = visible;
  });
  auto noir = plein(0, 0, {}, {});
  noir->style().fond = Couleur{0, 0, 0, theme.dark ? 0.32f : 0.18f};
  voile->enfant(std::move(noir));
  voile->sur_bouton_enfonce([fin](const cadriciel::plateforme::BoutonEnfonce& b, cadre::Propagation& p,
                                  ContexteDeFenetre& x) {
    if (b.bouton != cadriciel::plateforme::BoutonSouris::gauche && b.bouton != cadriciel::plateforme::BoutonSouris::droit)
      return;
    p.arreter();
    if (x.application()) (*fin)(x, *x.application());
  });
  voile->sur_molette([](const cadriciel::plateforme::Molette&, cadre::Propagation& p, ContexteDeFenetre&) { p.arreter(); });

  // The lifted element, rising from its own place.
  const float haut = closing ? l.thing_y + (t.y - l.thing_y) * e : t.y + (l.thing_y - t.y) * e;
  const Hsla fond_du_spot = spot.color.value_or(r.surface);
  auto contenant = plein(l.thing_x, haut, l.thing_w, l.thing_h);
  contenant->style([&](Style& st) {
    st.rayons = {spot.radius, spot.radius, spot.radius, spot.radius};
    st.ombres.push_back({Couleur{0, 0, 0, visible * (theme.dark ? 0.45f : 0.2f)}, 0, 8, 24, 0, false});
  });
  auto chose = plein(0, 0, {}, {});
  chose->id("p-spot-thing");
  chose->style().rayons = {spot.radius, spot.radius, spot.radius, spot.radius};
  chose->sur_bouton_enfonce([fin](const cadriciel::plateforme::BoutonEnfonce& b, cadre::Propagation& p,
                                  ContexteDeFenetre& x) {
    if (b.bouton != cadriciel::plateforme::BoutonSouris::gauche) return;
    p.arreter();
    if (x.application()) (*fin)(x, *x.application());
  });
  ElementBoite rendu = spot.render_thing && *spot.render_thing ? (*spot.render_thing)(cx, app) : nullptr;
  if (!l.cut) {
    chose->enfant(std::move(rendu));
  } else {
    auto fond = plein(0, 0, {}, {});
    fond->style([&](Style& st) {
      st.rayons = {spot.radius, spot.radius, spot.radius, spot.radius};
      st.fond = rgb(fond_du_spot);
    });
    auto coupe = plein(0, 0, {}, std::max(0.0f, l.thing_h - spot.radius));
    coupe->style().debordement = cadre::Debordement::cache;
    auto large = cadre::div();
    large->style([](Style& st) {
      st.largeur = Dimension::pourcent(100);
      st.retrecissement = 0;
      st.croissance = 0;
    });
    large->enfant(std::move(rendu));
    coupe->enfant(std::move(large));
    fond->enfant(std::move(coupe));
    auto fondu = cadre::div();
    fondu->style([&](Style& st) {
      st.positionnement = cadre::Positionnement::absolu;
      st.encarts.gauche = Dimension::px(0);
      st.encarts.bas = Dimension::px(0);
      st.largeur = Dimension::pourcent(100);
      st.hauteur = Dimension::px(64 + spot.radius);
      st.rayons = {0, 0, spot.radius, spot.radius};
      cadre::Degrade d;
      d.angle = 180;
      d.arrets[0] = {rgb(fond_du_spot.fois_alpha(0)), 0};
      d.arrets[1] = {rgb(fond_du_spot), 0.8f};
      st.degrade = d;
    });
    fond->enfant(std::move(fondu));
    chose->enfant(std::move(fond));
  }
  contenant->enfant(std::move(chose));

  MenuLink lien;
  lien.close = fin;
  lien.panel_path = s.panel_path;
  menu.max_height = l.card_limit;
  menu.link = std::move(lien);
  SpotPlacement p;
  p.veil = std::make_shared<ElementBoite>(std::move(voile));
  p.thing = std::make_shared<ElementBoite>(std::move(contenant));
  p.viewport_w = vw;
  p.viewport_h = vh;
  p.pill_x = l.pill_x;
  p.pill_y = l.pill_y;
  p.card_x = l.card_x;
  p.card_y = l.card_y;
  p.key = g;
  p.spot_measure = s.spot_measure;
  p.closing = closing;
  menu.spot_placement = std::move(p);
  auto hote = cadre::div();
  hote->id(cadre::id_nomme("p-spot-host", g));
  hote->enfant(std::move(menu).element());
  cadre::Ancrage a;
  a.point = cadre::Point2{0, 0};
  a.marge = 0;
  return cadre::superposer(std::move(hote), a, 1);
}

}  // namespace

ElementBoite PContextMenu::element() && {
  return cadre::composant([c = std::move(*this)](ContexteDeFenetre& cx) -> ElementBoite {
    Application& app = *cx.application();
    const HostHandle h = host_for_element(c.id, cx);
    if (c.open_request > h.lire().last_open_request) {
      const auto focus = cx.dispatch().focus();
      app.mettre_a_jour(h, [&](HostState& s, cadre::ContexteDEntite<HostState>&) {
        s.last_open_request = c.open_request;
        host_open_update(s, HostAnchor::bounds(), focus);
      });
    }
    const HostState& s = h.lire();
    ElementBoite couche;
    if (s.open && c.menu) {
      PMenu m = (*c.menu)(host_closer(h.faible()), cx, app);
      if (!c.spot) {
        couche = host_menu_layer(h, std::move(m), Corner::TopLeft, cx, app);
      } else if (s.trigger_bounds->largeur > 0 || s.trigger_bounds->hauteur > 0) {
        couche = spotlight(c, std::move(m), h, cx, app);
      } else {
        // Opened before the element was ever laid out: the spotlight
        // starts once its bounds are known, at the next frame.
        cx.demander_image();
      }
    }
    auto enveloppe = cadre::div();
    enveloppe->id(c.id);
    if (c.spot) {
      enveloppe->enfant(bounds_recorder(h));
      if (s.open) enveloppe->style().opacite = 0;
    }
    enveloppe->sur_bouton_enfonce([h](const cadriciel::plateforme::BoutonEnfonce& b, cadre::Propagation& p,
                                      ContexteDeFenetre& x) {
      if (b.bouton != cadriciel::plateforme::BoutonSouris::droit || !x.application()) return;
      open_host(h, HostAnchor::at(static_cast<float>(b.position.x), static_cast<float>(b.position.y)), x,
                *x.application());
      p.arreter();
    });
    if (c.child && *c.child) enveloppe->enfant_au_debut(std::move(*c.child));
    if (couche) enveloppe->enfant(std::move(couche));
    return enveloppe;
  });
}

ElementBoite PMenuButton::element() && {
  return cadre::composant([b = std::move(*this)](ContexteDeFenetre& cx) -> ElementBoite {
    Application& app = *cx.application();
    const HostHandle h = host_for_element(b.id, cx);
    const HostState& s = h.lire();
    const bool actif = s.open && !s.closing;
    auto enveloppe = cadre::div();
    enveloppe->id(b.id);
    enveloppe->style([](Style& st) {
      st.croissance = 0;
      st.retrecissement = 0;
      st.curseur = cadriciel::plateforme::Curseur::main;
    });
    cadre::DescriptionAccessible d{.role = cadre::RoleAccessible::bouton, .nom = ""};
    d.selectionne = actif;
    enveloppe->accessible(std::move(d));
    enveloppe->sur_clic([h](const Clic&, ContexteDeFenetre& x) {
      if (!x.application()) return;
      const HostState& st = h.lire();
      if (st.open && !st.closing) close_host_animated(h.faible(), x, *x.application());
      else open_host(h, HostAnchor::bounds(), x, *x.application());
    });
    if (b.trigger && *b.trigger) enveloppe->enfant(std::move(*b.trigger));
    enveloppe->enfant(bounds_recorder(h));
    if (s.open && b.menu) enveloppe->enfant(host_menu_layer(h, (*b.menu)(host_closer(h.faible()), cx, app), b.corner, cx, app));
    return enveloppe;
  });
}

}  // namespace orvath::kit
