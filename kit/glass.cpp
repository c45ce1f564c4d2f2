#include "kit/glass.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "cadriciel/cadre/elements/canevas.hpp"
#include "cadriciel/cadre/elements/enveloppe.hpp"
#include "kit/contraste.hpp"

namespace orvath::kit {

namespace cadre = cadriciel::cadre;
using cadre::Point2;

namespace {

Application& application_de(ContexteDeFenetre& cx) {
  Application* app = cx.application();
  if (!app) {
    std::fprintf(stderr, "verre peint sans application\n");
    std::abort();
  }
  return *app;
}

// A colour as the frame paints it: its RGB, its alpha times the frame's
// opacity.
Couleur peinte(const Hsla& c, float opacite) { return c.en_rgb().avec_opacite(opacite); }

// A top-to-bottom gradient of one colour between two opacities.
cadre::Degrade vertical(const Hsla& c, float a0, float p0, float a1, float p1, float opacite) {
  cadre::Degrade d;
  d.angle = 180;
  d.arrets[0] = {peinte(c.avec_alpha(a0), opacite), p0};
  d.arrets[1] = {peinte(c.avec_alpha(a1), opacite), p1};
  return d;
}

void quad(ContexteDeFenetre& cx, const Bornes& b, float r, std::optional<Couleur> fond,
          std::optional<cadre::Degrade> degrade = std::nullopt) {
  cadre::Quadrilatere q;
  q.bornes = b;
  q.masque = cx.masque();
  q.fond = fond.value_or(Couleur{});
  q.rayons = {r, r, r, r};
  q.degrade = std::move(degrade);
  cx.scene_en_cours().ajouter(std::move(q));
}

void bordure(ContexteDeFenetre& cx, const Bornes& b, float r, Couleur c) {
  cadre::Quadrilatere q;
  q.bornes = b;
  q.masque = cx.masque();
  q.couleur_de_bordure = c;
  q.bordures = {1, 1, 1, 1};
  q.rayons = {r, r, r, r};
  cx.scene_en_cours().ajouter(std::move(q));
}

void rim(ContexteDeFenetre& cx, const Bornes& b, float r, Moitie moitie, const cadre::Degrade& d) {
  // A rim the path builder cannot make is skipped; the rest is painted.
  auto contours = glass_rim_path(b, {r, r, r, r}, moitie);
  if (!contours) return;
  cadre::Trace t;
  t.contours = std::move(*contours);
  t.bornes = cadre::bornes_des_contours(t.contours);
  t.masque = cx.masque();
  t.degrade = d;
  cx.scene_en_cours().ajouter(std::move(t));
}

bool avec_sol(const PGlass& v) {
  if (v.bare()) return false;
  return v.kind != PGlassKind::Pane && v.kind != PGlassKind::Nested;
}

}  // namespace

std::optional<std::vector<std::vector<Point2>>> glass_rim_path(const Bornes& b, const Coins& rayons, Moitie moitie) {
  const float gauche = b.x + 0.5f, haut = b.y + 0.5f, droite = b.x + b.largeur - 0.5f, bas = b.y + b.hauteur - 0.5f;
  const float milieu = (haut + bas) / 2, demi_h = (bas - haut) / 2, demi_l = (droite - gauche) / 2;
  auto borne = [&](float r) { return std::min({std::max(r - 0.5f, 0.0f), demi_h, demi_l}); };
  cadre::Chemin c;
  if (moitie == Moitie::haut) {
    const float rg = borne(rayons.haut_gauche), rd = borne(rayons.haut_droite);
    c.aller({gauche, milieu}).ligne({gauche, haut + rg});
    if (rg > 0) c.arc({gauche + rg, haut + rg}, rg, 180, 270, 0.1f);
    c.ligne({droite - rd, haut});
    if (rd > 0) c.arc({droite - rd, haut + rd}, rd, 270, 360, 0.1f);
    c.ligne({droite, milieu});
  } else {
    const float rg = borne(rayons.bas_gauche), rd = borne(rayons.bas_droite);
    c.aller({gauche, milieu}).ligne({gauche, bas - rg});
    if (rg > 0) c.arc({gauche + rg, bas - rg}, rg, 180, 90, 0.1f);
    c.ligne({droite - rd, bas});
    if (rd > 0) c.arc({droite - rd, bas - rd}, rd, 90, 0, 0.1f);
    c.ligne({droite, milieu});
  }
  if (!(b.largeur > 0) || !(b.hauteur > 0)) return std::nullopt;
  return c.contourner(1, 4);
}

void paint_glass(const PGlass& verre, const Bornes& b, ContexteDeFenetre& cx, float rayon, float survol) {
  Application& app = application_de(cx);
  const PTheme& theme = PTheme::global(app);
  const PPalette& p = theme.palette;
  const float o = cx.opacite();
  if (o <= 0) return;
  const float r = std::max(0.0f, std::min(rayon, std::min(b.largeur, b.hauteur) / 2));

  // Ground.
  if (avec_sol(verre)) {
    const PFinish finition =
        verre.kind == PGlassKind::Lifted || verre.kind == PGlassKind::Tinted ? PFinish::Light : PFinish::Deep;
    PGroundPaint::du_theme(theme).paint(finition, b, {r, r, r, r}, cx);
  }
  // Hover light: beneath the fill for a tinted glass, above it otherwise.
  const float v = std::isnan(survol) ? 0.0f : std::clamp(survol, 0.0f, 1.0f);
  const bool eclaire = v > 0.001f;
  const Hsla blanc{0, 0, 1, 1};
  if (eclaire && verre.kind == PGlassKind::Tinted) quad(cx, b, r, peinte(blanc.avec_alpha(v * 0.14f), o));
  quad(cx, b, r, peinte(fill_color(verre, theme), o));
  if (eclaire && verre.kind != PGlassKind::Tinted) {
    const float j = hover_light_alpha(theme).value_or(0.0f);
    if (j > 0) quad(cx, b, r, peinte(blanc.avec_alpha(v * j), o));
  }
  if (theme.flat_mode) {
    bordure(cx, b, r, peinte(p.outline, o));
    return;
  }

  // Sheens and rims.
  const float h = std::max(b.hauteur, 1.0f);
  if (verre.kind == PGlassKind::Nested) {
    const float s = p.thin_rim.a;
    quad(cx, b, r, std::nullopt, vertical(p.thin_rim, s * 0.6f, 0, 0, std::min(5 / h, 0.5f), o));
    rim(cx, b, r, Moitie::haut, vertical(p.thin_rim, s, 0, 0, 1, o));
    rim(cx, b, r, Moitie::bas, vertical(p.panel_rims.bottom, 0, 0, p.panel_rims.bottom.a, 1, o));
  } else {
    const bool panneau = verre.kind == PGlassKind::Panel || verre.kind == PGlassKind::Pane;
    const PRims& rims = panneau ? p.panel_rims : p.control_rims;
    float a1 = rims.top.a, a2 = rims.bottom.a, a3 = rims.sheen.a;
    if (verre.kind == PGlassKind::Inset) {
      a1 *= 0.8f;
      a2 *= 0.8f;
      a3 *= 0.6f;
    }
    quad(cx, b, r, std::nullopt, vertical(rims.sheen, a3, 0, 0, std::min(8 / h, 0.5f), o));
    quad(cx, b, r, std::nullopt, vertical(rims.sheen, 0, std::max(1 - 6 / h, 0.5f), a3, 1, o));
    rim(cx, b, r, Moitie::haut, vertical(rims.top, a1, 0, 0, 1, o));
    rim(cx, b, r, Moitie::bas, vertical(rims.bottom, 0, 0, a2, 1, o));
  }

  // The edge it gets on other glass.
  const auto style = glass_edge_style(verre, theme, glass_depth(app));
  if (!style) return;
  const Hsla& encre = p.ink;
  if (*style == 0) {
    quad(cx, b, r, std::nullopt, vertical(encre, 0, 1 - std::min(4 / h, 0.5f), 0.08f, 1, o));
    rim(cx, b, r, Moitie::bas, vertical(encre, 0, 0, 0.2f, 1, o));
  } else if (*style == 1) {
    quad(cx, b, r, std::nullopt, vertical(encre, 0.14f, 0, 0, std::min(3 / h, 0.5f), o));
    bordure(cx, b, r, peinte(encre.avec_alpha(0.06f), o));
    rim(cx, b, r, Moitie::bas, vertical(blanc, 0, 0, 1, 1, o));
  } else {
    const float n = p.shadow_near.a, f = p.shadow_far.a;
    rim(cx, {b.x - 1, b.y, b.largeur + 2, b.hauteur + 1}, r + 1, Moitie::bas,
        vertical(p.shadow_near, 0, 0, n * n, 1, o));
    rim(cx, {b.x - 2, b.y, b.largeur + 4, b.hauteur + 2}, r + 2, Moitie::bas,
        vertical(p.shadow_near, 0, 0, 0.5f * n * n, 1, o));
    const float rp = std::min(r, 12.0f);
    cadre::Quadrilatere lueur;
    lueur.bornes = {b.x + rp, b.y + b.hauteur, b.largeur - 2 * rp, 5};
    lueur.masque = cx.masque();
    lueur.rayons = {2.5f, 2.5f, 2.5f, 2.5f};
    lueur.degrade = vertical(p.shadow_far, 0.5f * f * f, 0, 0, 1, o);
    if (lueur.bornes.largeur > 0) cx.scene_en_cours().ajouter(std::move(lueur));
    rim(cx, b, r, Moitie::bas, vertical(encre, 0, 0, 0.12f, 1, o));
  }
}

std::unique_ptr<cadre::Div> surface(std::unique_ptr<cadre::Div> boite, const PGlass& verre, Application& app,
                                    float rayon) {
  (void)app;
  boite->style([rayon](cadre::Style& s) { s.rayons = {rayon, rayon, rayon, rayon}; });
  // The shadows depend on the glass around the box, known where it is
  // laid out.
  boite->a_la_mise_en_page([verre](cadre::Style& s, ContexteDeFenetre& cx) {
    s.ombres = glass_shadows(verre, application_de(cx));
  });
  auto toile = cadre::canevas(nullptr, [verre, rayon](const Bornes& b, std::any&, ContexteDeFenetre& cx) {
    paint_glass(verre, b, cx, rayon, 0);
  });
  toile->style([](cadre::Style& s) {
    s.positionnement = cadre::Positionnement::absolu;
    s.encarts.haut = cadre::Dimension::px(0);
    s.encarts.gauche = cadre::Dimension::px(0);
    s.largeur = cadre::Dimension::pourcent(100);
    s.hauteur = cadre::Dimension::pourcent(100);
  });
  boite->enfant(std::move(toile));
  return boite;
}

std::unique_ptr<cadre::Div> surface_par_defaut(Application& app, float rayon) {
  return surface(cadre::div(), PGlass::panel(), app, rayon);
}

std::vector<OmbreDeBoite> floating_shadow() {
  OmbreDeBoite o;
  o.couleur = Hsla{0, 0, 0, 0.16f}.en_rgb();
  o.decalage_y = 12;
  o.flou = 16;
  return {o};
}

namespace {

std::unique_ptr<cadre::Canevas> toile_pleine(cadre::Canevas::Peindre peindre) {
  auto toile = cadre::canevas(nullptr, std::move(peindre));
  toile->style([](cadre::Style& s) {
    s.positionnement = cadre::Positionnement::absolu;
    s.encarts.haut = cadre::Dimension::px(0);
    s.encarts.gauche = cadre::Dimension::px(0);
    s.largeur = cadre::Dimension::pourcent(100);
    s.hauteur = cadre::Dimension::pourcent(100);
  });
  return toile;
}

}  // namespace

std::unique_ptr<cadre::Div> glass_layer(std::string id, const PGlass& verre, bool enfonce, float rayon, bool eclaire,
                                        Application& app) {
  const bool gonfle = enfonce && !PTheme::global(app).reduced_motion;
  auto d = cadre::div();
  d->id(std::move(id)).style([&](cadre::Style& s) {
    s.positionnement = cadre::Positionnement::absolu;
    const cadre::Dimension e = cadre::Dimension::pourcent(gonfle ? -2.0f : 0.0f);
    s.encarts = {e, e, e, e};
    s.rayons = {rayon, rayon, rayon, rayon};
  });
  d->a_la_mise_en_page([verre](cadre::Style& s, ContexteDeFenetre& cx) {
    s.ombres = glass_shadows(verre, application_de(cx));
  });
  const float lumiere = enfonce || eclaire ? 1.0f : 0.0f;
  d->enfant(toile_pleine([verre, rayon, lumiere](const Bornes& b, std::any&, ContexteDeFenetre& cx) {
    paint_glass(verre, b, cx, rayon, lumiere);
  }));
  return d;
}

std::unique_ptr<cadre::Div> glass_dressing(std::unique_ptr<cadre::Div> element, bool enfonce, std::string groupe,
                                           Application& app, float rayon) {
  (void)app;
  element->enfant_au_debut(
      toile_pleine([enfonce, groupe = std::move(groupe), rayon](const Bornes& b, std::any&, ContexteDeFenetre& cx) {
        const auto zone = cx.zone_du_groupe(groupe);
        const bool survol = zone && cx.est_survolee(*zone);
        paint_glass(PGlass::lifted(), b, cx, rayon, enfonce || survol ? 1.0f : 0.0f);
      }));
  return element;
}

cadre::ElementBoite selected_ground(float rayon) {
  return toile_pleine([rayon](const Bornes& b, std::any&, ContexteDeFenetre& cx) {
    paint_glass(PGlass::lifted(), b, cx, rayon, 0);
  });
}

cadre::ElementBoite glass_depth_scope(cadre::ElementBoite enfant) {
  auto pile = std::make_shared<std::vector<std::uint32_t>>();
  return cadre::envelopper(
      std::move(enfant),
      [pile](cadre::PhaseDElement, ContexteDeFenetre& cx) {
        Application& app = application_de(cx);
        const std::uint32_t d = glass_depth(app);
        pile->push_back(d);
        app.fixer_global(PGlassDepth{d + 1});
      },
      [pile](cadre::PhaseDElement, ContexteDeFenetre& cx) {
        Application& app = application_de(cx);
        const std::uint32_t d = pile->back();
        pile->pop_back();
        app.fixer_global(PGlassDepth{d});
      });
}

}  // namespace orvath::kit
