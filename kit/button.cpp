#include "kit/button.hpp"

#include <functional>

#include <algorithm>

#include "cadriciel/cadre/elements/animation.hpp"
#include "cadriciel/cadre/elements/canevas.hpp"
#include "cadriciel/cadre/elements/composant.hpp"
#include "cadriciel/cadre/elements/identifiant.hpp"
#include "cadriciel/cadre/elements/texte.hpp"
#include "kit/contraste.hpp"
#include "kit/etats.hpp"
#include "kit/glass.hpp"
#include "kit/icones.hpp"
#include "kit/tone.hpp"

namespace orvath::kit {

namespace cadre = cadriciel::cadre;
using cadre::Dimension;
using cadre::Style;

namespace {

Couleur rgb(const Hsla& c) { return c.en_rgb(); }

void remplir(Style& s) {
  s.positionnement = cadre::Positionnement::absolu;
  s.encarts.haut = Dimension::px(0);
  s.encarts.gauche = Dimension::px(0);
  s.largeur = Dimension::pourcent(100);
  s.hauteur = Dimension::pourcent(100);
}

void rayons(Style& s, float r) { s.rayons = {r, r, r, r}; }

// The label, in a relative wrapper so that it paints above the absolute
// layers.
std::unique_ptr<cadre::Div> etiquette(const std::string& texte) {
  auto enveloppe = cadre::div();
  auto t = cadre::texte(texte);
  t->une_ligne();
  enveloppe->enfant(std::move(t));
  return enveloppe;
}

OmbreDeBoite ombre_portee(const PPalette& p, float y, float flou) { return ombre(p.shade_strong, 0, y, flou, 0); }

cadre::ElementBoite forme_verre(const PButton& b, cadre::ContexteDeFenetre& cx, Application& app) {
  const PTheme& theme = PTheme::global(app);
  const PPalette& p = theme.palette;
  const bool vivant = !b.fixed_look && !b.disabled;

  // Glass and label by kind.
  PGlass verre;
  Hsla etiquette_c;
  switch (b.kind) {
    case PButtonKind::Primary:
      verre = PGlass::tinted(p.primary);
      etiquette_c = theme.custom_accent ? Hsla::depuis_rgb(theme.custom_accent->on_accent)
                                        : glass_text_color(p.primary, theme).couleur;
      break;
    case PButtonKind::Accent: {
      const auto [teinte, texte] = readable_text_color(theme);
      verre = PGlass::tinted(teinte);
      etiquette_c = texte;
      break;
    }
    case PButtonKind::Plain:
      verre = PGlass::inset();
      etiquette_c = b.destructive ? readable_tint(p.danger_text, std::nullopt, 0.5f, theme)
                                  : secondary_text_color(theme);
      break;
    default:
      verre = PGlass::lifted();
      etiquette_c = b.destructive ? readable_tint(p.danger_text, std::nullopt, 1.0f, theme) : p.ink;
      break;
  }
  const auto appui = use_press_state(b.id, cx);
  const float cible = b.fixed_look == PButtonLook::Pressed ? 1.0f : b.disabled ? 0.0f : appui.enfonce ? 1.0f : 0.0f;
  const bool simple = b.kind == PButtonKind::Plain && !b.destructive;
  if (simple && (b.fixed_look || (vivant && appui.enfonce))) etiquette_c = p.ink;

  Hsla voile;
  if (verre.kind == PGlassKind::Tinted) voile = etiquette_c.l > 0.5f ? Hsla{0, 0, 0, 0.10f} : Hsla{0, 0, 1, 0.14f};
  else voile = Hsla{0, 0, 1, 0.6f * hover_light_alpha(theme).value_or(0.0f)};

  auto racine = cadre::div();
  const bool compact = b.compact;
  const bool large = b.full_width;
  racine->id(b.id).groupe("p-button").style([&](Style& s) {
    s.croissance = 0;
    s.retrecissement = 0;
    s.alignement_des_elements = cadre::Alignement::centre;
    s.justification = cadre::Justification::centre;
    s.ecart_colonnes = Dimension::px(6);
    s.hauteur = Dimension::px(compact ? 30 : 44);
    rayons(s, 100);
    if (large) s.largeur = Dimension::pourcent(100);
    const float pad = compact ? 14 : 18;
    s.remplissage.gauche = Dimension::px(pad);
    s.remplissage.droite = Dimension::px(pad);
    s.texte.famille = "IBM Plex Sans";
    s.texte.taille = Dimension::px(13);
    s.texte.hauteur_de_ligne = 1.3f;
    s.texte.graisse = 600;
    s.texte.couleur = rgb(etiquette_c);
    if (b.disabled) s.opacite = 0.45f;
  });
  racine->accessible({.role = cadre::RoleAccessible::bouton, .nom = b.label, .desactive = b.disabled});

  // 1. The glass layer on its spring.
  const float x = cadre::suivre_avec_ressort(cx, b.id + "/p-button-glass", cible, ressort_du_verre, 0.001f,
                                             theme.reduced_motion);
  const float gonfle = theme.reduced_motion ? 0.0f : -2.0f * std::max(x, -0.25f);
  auto couche = cadre::div();
  couche->id("p-button-glass").style([&](Style& s) {
    s.positionnement = cadre::Positionnement::absolu;
    const Dimension e = Dimension::pourcent(gonfle);
    s.encarts = {e, e, e, e};
    rayons(s, 100);
  });
  couche->a_la_mise_en_page([verre](Style& s, cadre::ContexteDeFenetre& c) {
    s.ombres = glass_shadows(verre, *c.application());
  });
  const float lumiere = std::clamp(x, 0.0f, 1.0f);
  auto toile = cadre::canevas(nullptr, [verre, lumiere](const Bornes& bo, std::any&, cadre::ContexteDeFenetre& c) {
    paint_glass(verre, bo, c, 100, lumiere);
  });
  toile->style(remplir);
  couche->enfant(std::move(toile));
  racine->enfant(std::move(couche));

  // 2. The veil.
  auto voile_d = cadre::div();
  const bool voile_fixe = b.fixed_look == PButtonLook::Hovered && !b.disabled;
  voile_d->id("p-button-veil").style([&](Style& s) {
    remplir(s);
    rayons(s, 100);
    if (voile_fixe) s.fond = rgb(voile);
  });
  if (vivant) voile_d->survol_du_groupe("p-button", [c = rgb(voile)](Style& s) { s.fond = c; });
  racine->enfant(std::move(voile_d));

  // 3, 4. Icon and label.
  if (b.icon) racine->enfant(icon(*b.icon, etiquette_c, 14));
  racine->enfant(etiquette(b.label));

  if (vivant) {
    racine->style([](Style& s) { s.curseur = cadriciel::plateforme::Curseur::main; });
    racine->arret_de_tabulation();
    track_press(*racine, appui.poignee);
    racine->focus_visible(focus_ring(p.accent));
    if (b.on_click) racine->sur_clic(clic_vers(b.on_click));
    if (simple) racine->survol([i = rgb(p.ink)](Style& s) { s.texte.couleur = i; });
  }
  return racine;
}

struct Remplissages {
  Hsla repos, survol, enfonce;
};

cadre::ElementBoite forme_pleine(const PButton& b, cadre::ContexteDeFenetre& cx, Application& app) {
  const PTheme& theme = PTheme::global(app);
  const PPalette& p = theme.palette;
  const bool vivant = !b.fixed_look && !b.disabled;
  PButtonKind kind = b.kind;
  if (kind == PButtonKind::Accent) kind = PButtonKind::Primary;

  Remplissages f;
  switch (kind) {
    case PButtonKind::Secondary:
    case PButtonKind::Subtle:
      f = {p.surface, mix_hsla(p.surface, p.hover.avec_alpha(1), p.hover.a),
           mix_hsla(p.surface, p.pressed.avec_alpha(1), p.pressed.a)};
      break;
    case PButtonKind::Plain: f = {p.hover.avec_alpha(0), p.hover, p.pressed}; break;
    case PButtonKind::Danger:
      f = {p.danger, mix_hsla(p.danger, Hsla{0, 0, 1, 1}, 0.1f), mix_hsla(p.danger, Hsla{0, 0, 0, 1}, 0.18f)};
      break;
    default: f = {p.primary, mix_hsla(p.primary, p.primary_pressed, 0.55f), p.primary_pressed}; break;
  }
  Hsla montre = f.repos;
  if (!b.disabled && b.fixed_look == PButtonLook::Hovered) montre = f.survol;
  if (!b.disabled && b.fixed_look == PButtonLook::Pressed) montre = f.enfonce;

  Hsla etiquette_c;
  if (b.destructive && (kind == PButtonKind::Secondary || kind == PButtonKind::Plain)) {
    etiquette_c = p.danger_text;
  } else {
    switch (kind) {
      case PButtonKind::Secondary:
      case PButtonKind::Subtle: etiquette_c = p.text; break;
      case PButtonKind::Plain: etiquette_c = p.text_secondary; break;
      case PButtonKind::Danger:
        etiquette_c = !theme.custom_accent ? p.on_primary
                      : theme.dark         ? Hsla::depuis_rgb(Couleur{21 / 255.0f, 16 / 255.0f, 12 / 255.0f, 1})
                                           : Hsla{0, 0, 1, 1};
        break;
      default: etiquette_c = p.on_primary; break;
    }
  }
  const bool bordee = kind == PButtonKind::Secondary || kind == PButtonKind::Subtle;
  const float facteur_de_bord = b.fixed_look && !b.disabled ? 0.8f : 0.6f;

  // The fill moves toward the hover fill on its spring while hovered.
  const auto survol = hover_state(b.id, cx);
  float x = 0;
  if (vivant) x = cadre::suivre_avec_ressort(cx, b.id + "/p-button-ground", survol.survole ? 1.0f : 0.0f,
                                             ressort_du_fond, 0.001f, false);
  if (vivant) montre = mix_hsla(f.repos, f.survol, std::clamp(x, 0.0f, 1.0f));

  auto racine = cadre::div();
  const bool compact = b.compact, large = b.full_width;
  const bool descendu = !b.disabled && b.fixed_look == PButtonLook::Pressed && !theme.reduced_motion;
  racine->id(b.id).groupe("p-button").style([&](Style& s) {
    s.croissance = 0;
    s.retrecissement = 0;
    s.alignement_des_elements = cadre::Alignement::centre;
    s.justification = cadre::Justification::centre;
    s.ecart_colonnes = Dimension::px(6);
    s.hauteur = Dimension::px(compact ? 30 : 44);
    rayons(s, 100);
    if (large) s.largeur = Dimension::pourcent(100);
    const float pad = compact ? 12 : 16;
    s.remplissage.gauche = Dimension::px(pad);
    s.remplissage.droite = Dimension::px(pad);
    s.texte.famille = "IBM Plex Sans";
    s.texte.taille = Dimension::px(13);
    s.texte.hauteur_de_ligne = 1.3f;
    s.texte.graisse = 600;
    s.texte.couleur = rgb(etiquette_c);
    s.fond = rgb(montre);
    if (bordee) {
      s.bordures = {1, 1, 1, 1};
      s.couleur_de_bordure = rgb(p.outline.fois_alpha(facteur_de_bord));
    }
    if (descendu) s.encarts.haut = Dimension::px(0.5f);
    if (b.disabled) s.opacite = 0.45f;
  });
  racine->accessible({.role = cadre::RoleAccessible::bouton, .nom = b.label, .desactive = b.disabled});

  if (vivant) {
    const bool plat = kind == PButtonKind::Plain;
    const Couleur bord_survol = rgb(p.outline.fois_alpha(0.8f));
    const Couleur enfonce_c = rgb(f.enfonce);
    racine->style([](Style& s) { s.curseur = cadriciel::plateforme::Curseur::main; });
    racine->arret_de_tabulation();
    racine->survol([plat, bordee, bord_survol, o = ombre_portee(p, 2, 3.5f)](Style& s) {
      if (!plat) s.ombres = {o};
      if (bordee) s.couleur_de_bordure = bord_survol;
    });
    const bool reduit = theme.reduced_motion;
    racine->actif([enfonce_c](Style& s) {
      s.fond = enfonce_c;
      s.ombres.clear();
    });
    racine->focus_visible(focus_ring(p.accent));
    if (b.on_click) racine->sur_clic(clic_vers(b.on_click));
    track_hover(*racine, survol.poignee);
    // The press moves the pill down half a pixel, except under reduced
    // motion: painted styles do not move the layout, so the press state
    // decides the inset at layout.
    if (!reduit && use_press_state(b.id, cx).enfonce) racine->style([](Style& s) { s.encarts.haut = Dimension::px(0.5f); });
    track_press(*racine, use_press_state(b.id, cx).poignee);
  }

  if (kind != PButtonKind::Plain) {
    const bool sombre = kind == PButtonKind::Primary || kind == PButtonKind::Danger;
    racine = relief_layers(std::move(racine), sombre, {"p-button", b.fixed_look, vivant, b.disabled}, app, 100);
  }
  if (b.icon) racine->enfant(icon(*b.icon, etiquette_c, 14));
  racine->enfant(etiquette(b.label));
  return racine;
}

bool forme_pleine_choisie(const PButton& b, Application& app) {
  if (b.solid || b.kind == PButtonKind::Danger) return true;
  if (b.kind != PButtonKind::Accent) return false;
  const PTheme& theme = PTheme::global(app);
  if (theme.custom_accent) return false;
  // Solid when neither accent gives a readable label on its glass.
  const PPalette& p = theme.palette;
  for (const Hsla& a : {p.accent, p.accent_strong})
    if (glass_text_color(a, theme).rapport >= seuil_de_lecture) return false;
  return true;
}

}  // namespace

cadre::ElementBoite PButton::element() && {
  return cadre::composant([b = std::move(*this)](cadre::ContexteDeFenetre& cx) -> cadre::ElementBoite {
    Application& app = *cx.application();
    return forme_pleine_choisie(b, app) ? forme_pleine(b, cx, app) : forme_verre(b, cx, app);
  });
}

std::unique_ptr<cadre::Div> relief_layer(const PReliefGroup& g, int n, std::unique_ptr<cadre::Div> couche, float repos,
                                         float survol, float enfonce) {
  couche->id(cadre::id_nomme("p-layer", static_cast<std::uint64_t>(n)));
  if (g.interactive && !g.fixed_look && !g.disabled) {
    couche->style([repos](Style& s) { s.opacite = repos; });
    couche->survol_du_groupe(g.groupe, [survol](Style& s) { s.opacite = survol; });
    couche->actif_du_groupe(g.groupe, [enfonce](Style& s) { s.opacite = enfonce; });
  } else {
    float o = repos;
    if (!g.disabled && g.fixed_look == PButtonLook::Pressed) o = enfonce;
    if (!g.disabled && g.fixed_look == PButtonLook::Hovered) o = survol;
    couche->style([o](Style& s) { s.opacite = o; });
  }
  return couche;
}

std::unique_ptr<cadre::Div> relief_layers(std::unique_ptr<cadre::Div> element, bool sombre, const PReliefGroup& g,
                                          Application& app, float r) {
  const PPalette& p = PTheme::global(app).palette;
  const auto couche = [r](const std::function<void(Style&)>& f) {
    auto d = cadre::div();
    d->style([&](Style& s) {
      remplir(s);
      rayons(s, r);
      f(s);
    });
    return d;
  };
  const auto degrade = [](Hsla c0, float p0, Hsla c1, float p1) {
    cadre::Degrade d;
    d.angle = 180;
    d.arrets[0] = {c0.en_rgb(), p0};
    d.arrets[1] = {c1.en_rgb(), p1};
    return d;
  };
  const Hsla blanc{0, 0, 1, 1}, noir{0, 0, 0, 1};
  element->enfant(relief_layer(g, 1, couche([&](Style& s) {
                                 s.degrade = degrade(blanc.avec_alpha(0.12f), 0, blanc.avec_alpha(0), 0.5f);
                               }),
                               0.5833334f, 1.0f, 0));
  element->enfant(relief_layer(g, 2, couche([&](Style& s) {
                                 s.degrade = degrade(noir.avec_alpha(0), 0.5f, noir.avec_alpha(0.04f), 1);
                               }),
                               1.0f, 1.0f, 0));
  element->enfant(relief_layer(g, 3, couche([&](Style& s) {
                                 s.bordures.haut = 1;
                                 s.couleur_de_bordure = (sombre ? blanc.avec_alpha(0.32f) : p.rim_light).en_rgb();
                               }),
                               sombre ? 0.625f : 1.0f, 1.0f, 0));
  element->enfant(relief_layer(g, 4, couche([&](Style& s) {
                                 s.bordures.bas = 1;
                                 s.couleur_de_bordure = p.shade.en_rgb();
                               }),
                               1.0f, 1.0f, 0));
  element->enfant(relief_layer(g, 5, couche([&](Style& s) {
                                 s.degrade = degrade(noir.avec_alpha(sombre ? 0.28f : 0.13f), 0, noir.avec_alpha(0), 0.45f);
                               }),
                               0, 0, 1.0f));
  const bool actif = g.interactive && !g.fixed_look && !g.disabled;
  element->style([&](Style& s) {
    if (!actif && !g.disabled && g.fixed_look == PButtonLook::Pressed) s.ombres.clear();
    else if (!actif && !g.disabled && g.fixed_look == PButtonLook::Hovered) s.ombres = {ombre_portee(p, 2, 3.5f)};
    else s.ombres = {ombre_portee(p, 1, 1.5f)};
  });
  return element;
}

}  // namespace orvath::kit
