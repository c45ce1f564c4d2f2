#include "kit/hote_de_menu.hpp"

#include <algorithm>

#include "cadriciel/cadre/elements/animation.hpp"
#include "cadriciel/cadre/elements/canevas.hpp"
#include "cadriciel/cadre/elements/identifiant.hpp"
#include "cadriciel/cadre/elements/superposition.hpp"

namespace orvath::kit {

using cadre::Dimension;
using cadre::Style;
using namespace std::chrono_literals;

HostHandle host_for_element(const std::string& id, ContexteDeFenetre& cx) {
  auto slot = cx.etat<std::optional<HostHandle>>(cadre::id_enfant(id, "p-menu-host"));
  if (!*slot) *slot = cx.application()->nouvelle_entite<HostState>();
  return **slot;
}

void host_open_update(HostState& s, HostAnchor anchor, std::optional<cadre::IdFocus> focus) {
  s.open = true;
  s.closing = false;
  s.close_task.annuler();
  s.anchor = anchor;
  s.generation += 1;
  s.saved_focus = focus;
  s.panel_path->clear();
}

void open_host(const HostHandle& h, HostAnchor anchor, ContexteDeFenetre& cx, Application& app) {
  app.mettre_a_jour(h, [&](HostState& s, cadre::ContexteDEntite<HostState>& c) {
    // Re-anchoring an open menu keeps what held the focus before it: the
    // focus is the menu's own by now, and goes with it.
    const auto focus = s.open && !s.closing ? s.saved_focus : cx.dispatch().focus();
    host_open_update(s, anchor, focus);
    c.notifier();
  });
  cx.demander_image();
}

void close_host_now(HostState& s) {
  s.open = false;
  s.closing = false;
  s.panel_path->clear();
}

void close_host_animated(const cadre::EntiteFaible<HostState>& h, ContexteDeFenetre& cx, Application& app) {
  (void)app.mettre_a_jour(h, [&](HostState& s, cadre::ContexteDEntite<HostState>& c) {
    if (!s.open || s.closing) return;
    s.closing = true;
    if (auto f = std::exchange(s.saved_focus, std::nullopt)) cx.dispatch().focaliser(*f);
    s.close_task = app.minuterie(host_close_delay, [h](Application& a) {
      (void)a.mettre_a_jour(h, [](HostState& st, cadre::ContexteDEntite<HostState>& e) {
        close_host_now(st);
        e.notifier();
      });
      a.redessiner_les_fenetres();
    });
    c.notifier();
  });
  cx.demander_image();
}

PCloser host_closer(cadre::EntiteFaible<HostState> h) {
  return closer([h](ContexteDeFenetre& cx, Application& app) { close_host_animated(h, cx, app); });
}

ElementBoite bounds_recorder(const HostHandle& h) {
  auto cellule = h.lire().trigger_bounds;
  auto c = cadre::canevas(
      [cellule](const cadre::Bornes& b, ContexteDeFenetre&) -> std::any {
        *cellule = b;
        return {};
      },
      [](const cadre::Bornes&, std::any&, ContexteDeFenetre&) {});
  c->style([](Style& s) {
    s.positionnement = cadre::Positionnement::absolu;
    s.encarts.haut = Dimension::px(0);
    s.encarts.gauche = Dimension::px(0);
    s.largeur = Dimension::pourcent(100);
    s.hauteur = Dimension::pourcent(100);
  });
  return c;
}

namespace {

float sortie_quintique(float t) {
  const float u = 1 - std::clamp(t, 0.0f, 1.0f);
  return 1 - u * u * u * u * u;
}

}  // namespace

ElementBoite host_menu_layer(const HostHandle& h, PMenu menu, Corner corner, ContexteDeFenetre&, Application&) {
  const HostState& s = h.lire();
  if (!s.open) return nullptr;
  MenuLink lien;
  lien.close = host_closer(h.faible());
  lien.depth = 0;
  lien.panel_path = s.panel_path;
  menu.link = std::move(lien);
  menu.spot_placement.reset();
  auto enveloppe = cadre::div();
  enveloppe->id(cadre::id_nomme("p-menu-host", s.generation));
  enveloppe->enfant(std::move(menu).element());
  ElementBoite anime;
  if (!s.closing) {
    anime = cadre::anime({"p-menu-in", s.generation}, {cadre::EtapeDAnimation{180ms, sortie_quintique}},
                         std::move(enveloppe), [](std::size_t, float e) {
                           return cadre::EffetDAnimation{.opacite = e, .decalage_y = -6 * (1 - e)};
                         });
  } else {
    anime = cadre::anime({"p-menu-out", s.generation}, {cadre::EtapeDAnimation{120ms, cadre::lineaire}},
                         std::move(enveloppe), [](std::size_t, float e) {
                           return cadre::EffetDAnimation{.opacite = 1 - e, .decalage_y = -2 * e};
                         });
  }
  cadre::Ancrage a;
  a.marge = 8;
  if (s.anchor.point) {
    a.point = cadre::Point2{s.anchor.x, s.anchor.y};
    a.coin = cadre::Coin::haut_gauche;
  } else {
    switch (corner) {
      case Corner::TopLeft:
        a.coin_du_parent = cadre::Coin::bas_gauche;
        a.coin = cadre::Coin::haut_gauche;
        a.decalage = {0, 6};
        break;
      case Corner::TopRight:
        a.coin_du_parent = cadre::Coin::bas_droite;
        a.coin = cadre::Coin::haut_droite;
        a.decalage = {0, 6};
        break;
      case Corner::BottomLeft:
        a.coin_du_parent = cadre::Coin::haut_gauche;
        a.coin = cadre::Coin::bas_gauche;
        a.decalage = {0, -6};
        break;
      case Corner::BottomRight:
        a.coin_du_parent = cadre::Coin::haut_droite;
        a.coin = cadre::Coin::bas_droite;
        a.decalage = {0, -6};
        break;
    }
  }
  return cadre::superposer(std::move(anime), a, 1);
}

}  // namespace orvath::kit
