#include "kit/list.hpp"

#include <algorithm>

#include "cadriciel/cadre/elements/canevas.hpp"
#include "cadriciel/cadre/elements/composant.hpp"
#include "cadriciel/cadre/elements/div.hpp"
#include "cadriciel/cadre/elements/identifiant.hpp"
#include "kit/roles.hpp"

namespace orvath::kit {

namespace cadre = cadriciel::cadre;
using cadre::Dimension;
using cadre::Style;

std::optional<PThumb> scrollbar_thumb(float v, float m, float s) {
  m = std::max(m, 0.0f);
  if (!(m > 0 && v > 0)) return std::nullopt;
  PThumb t;
  t.length = v * v / (v + m);
  if (t.length <= 32) t.length = 32;
  const float f = std::clamp(-s / m, 0.0f, 1.0f);
  t.top = (v - t.length) * f;
  return t;
}

float scrollbar_drag_offset(float y, float track_top, float track_height, float thumb_length, float range) {
  const float d = track_height - thumb_length > 1 ? track_height - thumb_length : 1;
  const float p = std::clamp((y - track_top - thumb_length / 2) / d, 0.0f, 1.0f);
  return range * p;
}

cadre::ElementBoite PLongList::element() && {
  return cadre::composant([l = std::move(*this)](cadre::ContexteDeFenetre& cx) -> cadre::ElementBoite {
    Application& app = *cx.application();
    const PRoles r = PRoles::de(PTheme::global(app));
    auto piste = cx.etat<cadre::Bornes>(cadre::id_enfant(l.id, "p-scrollbar-track"));
    auto& etat = *l.state;
    const float v = etat.hauteur_de_vue();
    const float m = std::max(etat.plage_de_barre(), 0.0f);
    const auto pouce = scrollbar_thumb(v, m, etat.decalage_de_barre());

    auto conteneur = cadre::div();
    conteneur->id(l.id).style([](Style& s) {
      s.largeur = Dimension::pourcent(100);
      s.hauteur = Dimension::pourcent(100);
    });
    conteneur->accessible({.role = cadre::RoleAccessible::liste, .nom = l.label});
    auto rendu = l.render_row;
    conteneur->enfant(cadre::liste_virtuelle(l.state, [rendu](std::size_t i, cadre::ContexteDeFenetre& c) {
      return rendu && *rendu ? (*rendu)(i, c, *c.application()) : cadre::ElementBoite{};
    }));
    if (!pouce) return conteneur;

    auto barre = cadre::div();
    barre->id("p-scrollbar").groupe("p-scrollbar").style([](Style& s) {
      s.positionnement = cadre::Positionnement::absolu;
      s.encarts.haut = Dimension::px(0);
      s.encarts.droite = Dimension::px(0);
      s.encarts.bas = Dimension::px(0);
      s.largeur = Dimension::px(12);
    });
    auto mesure = cadre::canevas(
        [piste](const cadre::Bornes& b, cadre::ContexteDeFenetre&) -> std::any {
          *piste = b;
          return {};
        },
        [](const cadre::Bornes&, std::any&, cadre::ContexteDeFenetre&) {});
    mesure->style([](Style& s) {
      s.positionnement = cadre::Positionnement::absolu;
      s.encarts.haut = Dimension::px(0);
      s.encarts.gauche = Dimension::px(0);
      s.largeur = Dimension::pourcent(100);
      s.hauteur = Dimension::pourcent(100);
    });
    barre->enfant(std::move(mesure));
    const Hsla voile = r.voile_de_controle;
    auto t = cadre::div();
    t->id("p-scrollbar-thumb").style([&](Style& s) {
      s.positionnement = cadre::Positionnement::absolu;
      s.encarts.haut = Dimension::px(pouce->top);
      s.encarts.droite = Dimension::px(3);
      s.largeur = Dimension::px(5);
      s.hauteur = Dimension::px(pouce->length);
      s.rayons = {9999, 9999, 9999, 9999};
      s.fond = voile.fois_alpha(0.45f).en_rgb();
    });
    t->survol_du_groupe("p-scrollbar", [c = voile.fois_alpha(0.75f).en_rgb()](Style& s) {
      s.fond = c;
      s.largeur = Dimension::px(7);
    });
    // The drag: from the press, the thumb holds the pointer until the
    // release, wherever it goes.
    const float longueur = pouce->length;
    std::weak_ptr<cadre::EtatDeListe> faible = l.state;
    t->sur_glisser([faible, piste, longueur](const cadriciel::plateforme::PointeurDeplace& p, cadre::ContexteDeFenetre& c) {
      auto e = faible.lock();
      if (!e) return;
      e->debut_de_glissement();
      const float plage = std::max(e->plage_de_barre(), 0.0f);
      e->defiler_a(scrollbar_drag_offset(static_cast<float>(p.position.y), piste->y, piste->hauteur, longueur, plage));
      c.demander_image();
    });
    t->sur_relache_partout([faible](const cadriciel::plateforme::BoutonRelache& b, cadre::Propagation&, cadre::ContexteDeFenetre& c) {
      if (b.bouton != cadriciel::plateforme::BoutonSouris::gauche) return;
      if (auto e = faible.lock(); e && e->glissement_en_cours()) {
        e->fin_de_glissement();
        c.demander_image();
      }
    });
    barre->enfant(std::move(t));
    conteneur->enfant(std::move(barre));
    return conteneur;
  });
}

}  // namespace orvath::kit
