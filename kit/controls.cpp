#include "kit/controls.hpp"

#include <algorithm>
#include <cmath>

#include "cadriciel/cadre/elements/animation.hpp"
#include "cadriciel/cadre/elements/canevas.hpp"
#include "cadriciel/cadre/elements/composant.hpp"
#include "cadriciel/cadre/elements/texte.hpp"
#include "kit/contraste.hpp"
#include "kit/etats.hpp"
#include "kit/feedback.hpp"
#include "kit/glass.hpp"
#include "kit/icones.hpp"
#include "kit/roles.hpp"
#include "kit/tone.hpp"

namespace orvath::kit {

namespace cadre = cadriciel::cadre;
using cadre::Dimension;
using cadre::Style;
using cadriciel::plateforme::Curseur;

namespace {

Couleur rgb(const Hsla& c) { return c.en_rgb(); }
void rond(Style& s) { s.rayons = {9999, 9999, 9999, 9999}; }
void police(Style& s, float taille, std::uint16_t graisse, const Hsla& c) {
  s.texte.famille = "IBM Plex Sans";
  s.texte.taille = Dimension::px(taille);
  s.texte.hauteur_de_ligne = 1.3f;
  s.texte.graisse = graisse;
  s.texte.couleur = rgb(c);
}
std::unique_ptr<cadre::Texte> ligne(std::string t) {
  auto x = cadre::texte(std::move(t));
  x->une_ligne();
  return x;
}
OmbreDeBoite noire(float a, float y, float flou, bool interieure = false) {
  OmbreDeBoite o = ombre(Hsla{0, 0, 0, a}, 0, y, flou, 0);
  o.interieure = interieure;
  return o;
}
OmbreDeBoite lueur(const Hsla& accent, float flou) { return ombre(accent.fois_alpha(0.45f), 0, 0, flou, 0); }

Application& app_de(cadre::ContexteDeFenetre& cx) { return *cx.application(); }

// The switch and slider knob: a glass disc under a white face that fades
// while pressed.
std::unique_ptr<cadre::Div> bouton_rond(bool enfonce, float taille, cadre::ContexteDeFenetre& cx,
                                        const std::string& cle) {
  Application& app = app_de(cx);
  const bool reduit = PTheme::global(app).reduced_motion;
  auto knob = cadre::div();
  knob->style(rond);
  knob->enfant(glass_layer("p-knob-glass", PGlass::lifted(), enfonce, taille / 2, false, app));
  const float v = cadre::suivre_avec_ressort(cx, cle + "/p-knob-white", enfonce ? 1.0f : 0.0f, ressort_standard,
                                             0.001f, reduit);
  auto face = cadre::div();
  face->id("p-knob-white").style([&](Style& s) {
    s.positionnement = cadre::Positionnement::absolu;
    s.encarts.haut = Dimension::px(0);
    s.encarts.gauche = Dimension::px(0);
    s.largeur = Dimension::pourcent(100);
    s.hauteur = Dimension::pourcent(100);
    rond(s);
    cadre::Degrade d;
    d.angle = 180;
    d.arrets[0] = {rgb(Hsla{0, 0, 1.0f, 1}), 0};
    d.arrets[1] = {rgb(Hsla{0, 0, 0.9294f, 1}), 1};
    s.degrade = d;
    s.opacite = std::clamp(1 - v, 0.0f, 1.0f);
  });
  knob->enfant(std::move(face));
  return knob;
}

cadre::ElementBoite interrupteur(const PToggle& t, bool enfonce, cadre::ContexteDeFenetre& cx) {
  Application& app = app_de(cx);
  const PTheme& theme = PTheme::global(app);
  const PRoles r = PRoles::de(theme);
  const bool actif = !t.disabled;
  const bool pilote = t.pressed_override.has_value();
  const float b = t.on ? 0.0f : (pilote && actif ? r.filet.a : 0.35f * r.filet.a);

  auto piste = cadre::div();
  const float fond = cadre::suivre_avec_ressort(cx, t.id + "/p-switch-ground", t.on ? 1.0f : 0.0f, ressort_standard,
                                                0.001f, theme.reduced_motion);
  piste->id("p-switch").style([&](Style& s) {
    s.croissance = 0;
    s.retrecissement = 0;
    s.largeur = Dimension::px(36);
    s.hauteur = Dimension::px(20);
    rond(s);
    s.bordures = {1, 1, 1, 1};
    s.couleur_de_bordure = rgb(r.filet.avec_alpha(b));
    s.ombres = {noire(0.12f, 1, 1.5f, true)};
    if (t.on) s.ombres.push_back(lueur(r.accent, pilote && actif ? 7 : 5));
    s.fond = rgb(mix_hsla(r.remplissage_de_controle, r.accent, std::clamp(fond, 0.0f, 1.0f)));
  });
  if (!pilote && actif) {
    piste->survol_du_groupe("p-toggle", [on = t.on, filet = r.filet, accent = r.accent](Style& s) {
      s.couleur_de_bordure = rgb(filet.avec_alpha(on ? 0.0f : filet.a));
      if (on) s.ombres = {noire(0.12f, 1, 1.5f, true), lueur(accent, 7)};
    });
  }
  auto knob = bouton_rond(enfonce, 16, cx, t.id);
  const float v = cadre::suivre_avec_ressort(cx, t.id + "/p-knob-slide", t.on ? 1.0f : 0.0f, ressort_standard,
                                             0.001f, theme.reduced_motion);
  const bool large = enfonce && !theme.reduced_motion;
  knob->id("p-knob").style([&](Style& s) {
    s.positionnement = cadre::Positionnement::absolu;
    s.encarts.haut = Dimension::px(1);
    if (t.on && std::fabs(v - 1) < 0.002f) s.encarts.droite = Dimension::px(1);
    else s.encarts.gauche = Dimension::px(1 + 16 * v);
    s.largeur = Dimension::px(large ? 18.88f : 16);
    s.hauteur = Dimension::px(16);
    s.ombres = {noire(enfonce ? 0.10f : 0.18f, 1, 1.5f)};
  });
  piste->enfant(std::move(knob));
  return piste;
}

}  // namespace

// ---------------------------------------------------------------- toggle

cadre::ElementBoite PToggle::element() && {
  return cadre::composant([t = std::move(*this)](cadre::ContexteDeFenetre& cx) -> cadre::ElementBoite {
    const PRoles r = PRoles::de(PTheme::global(app_de(cx)));
    const auto appui = use_press_state(t.id, cx);
    const bool enfonce = t.disabled ? false : t.pressed_override.value_or(appui.enfonce);
    auto rangee = cadre::div();
    rangee->id(t.id).groupe("p-toggle").style([&](Style& s) {
      s.alignement_des_elements = cadre::Alignement::centre;
      s.ecart_colonnes = Dimension::px(12);
      s.largeur = Dimension::pourcent(100);
      if (t.disabled) s.opacite = 0.45f;
    });
    rangee->accessible(
        {.role = cadre::RoleAccessible::interrupteur, .nom = t.label, .coche = t.on, .desactive = t.disabled});
    if (!t.disabled && !t.pressed_override) {
      track_press(*rangee, appui.poignee);
      rangee->style([](Style& s) { s.curseur = Curseur::main; });
      rangee->arret_de_tabulation();
      rangee->focus_visible(focus_ring(r.accent));
      if (t.on_change)
        rangee->sur_clic([h = t.on_change, v = !t.on](const Clic&, cadre::ContexteDeFenetre& c) {
          (*h)(v, c, *c.application());
        });
    }
    auto colonne = cadre::div();
    colonne->style([](Style& s) {
      s.direction = cadre::DirectionFlex::colonne;
      s.croissance = 1;
      s.retrecissement = 1;
      s.base = Dimension::px(0);
      s.largeur_min = Dimension::px(0);
      s.ecart_lignes = Dimension::px(2);
    });
    auto etiquette = cadre::div();
    etiquette->style([&](Style& s) { police(s, 13, 400, r.texte_principal); });
    etiquette->enfant(cadre::texte(t.label));
    colonne->enfant(std::move(etiquette));
    if (t.description) {
      auto d = cadre::div();
      d->style([&](Style& s) { police(s, 10, 400, r.texte_secondaire); });
      d->enfant(cadre::texte(*t.description));
      colonne->enfant(std::move(d));
    }
    rangee->enfant(std::move(colonne));
    rangee->enfant(interrupteur(t, enfonce, cx));
    return rangee;
  });
}

// -------------------------------------------------------------- checkbox

cadre::ElementBoite PCheckbox::element() && {
  return cadre::composant([c = std::move(*this)](cadre::ContexteDeFenetre& cx) -> cadre::ElementBoite {
    const PTheme& theme = PTheme::global(app_de(cx));
    const PRoles r = PRoles::de(theme);
    const bool pilote = c.controlled.has_value();
    const Hsla base = c.checked ? r.accent : r.filet.fois_alpha(0.6f);
    const Hsla bord = !pilote ? base : (c.checked || c.disabled) ? base : r.filet;
    const float v = cadre::suivre_avec_ressort(cx, c.id + "/p-check-pop", c.checked ? 1.0f : 0.0f, ressort_bond,
                                               0.001f, theme.reduced_motion);
    // White, or the custom accent's text colour.
    const Hsla marque = theme.custom_accent ? Hsla::depuis_rgb(theme.custom_accent->on_accent) : Hsla{0, 0, 1, 1};

    auto boite = cadre::div();
    boite->id("p-check-box").style([&](Style& s) {
      s.alignement_des_elements = cadre::Alignement::centre;
      s.justification = cadre::Justification::centre;
      s.croissance = 0;
      s.retrecissement = 0;
      s.largeur = Dimension::px(16);
      s.hauteur = Dimension::px(16);
      s.rayons = {4, 4, 4, 4};
      s.bordures = {1, 1, 1, 1};
      s.couleur_de_bordure = rgb(bord);
      if (c.checked) s.ombres = {lueur(r.accent, 3)};
      else s.ombres = {noire(0.10f, 1, 1.5f, true)};
      s.fond = rgb(mix_hsla(r.remplissage_de_case, r.accent, std::clamp(v, 0.0f, 1.0f)));
    });
    if (!pilote && !c.checked && !c.disabled)
      boite->survol_du_groupe("p-checkbox", [f = r.filet](Style& s) { s.couleur_de_bordure = rgb(f); });
    if (v > 0.02f) {
      // The mark pops in: drawn at the spring's scale about its centre.
      auto m = icon("check", marque, 11 * v);
      boite->enfant(std::move(m));
    }
    auto rangee = cadre::div();
    rangee->id(c.id).groupe("p-checkbox").style([&](Style& s) {
      s.alignement_des_elements = cadre::Alignement::centre;
      s.ecart_colonnes = Dimension::px(8);
      police(s, 13, 400, r.texte_principal);
      if (c.disabled) s.opacite = 0.45f;
    });
    rangee->accessible(
        {.role = cadre::RoleAccessible::case_a_cocher, .nom = c.label, .coche = c.checked, .desactive = c.disabled});
    rangee->enfant(std::move(boite));
    rangee->enfant(ligne(c.label));
    if (!pilote && !c.disabled) {
      rangee->style([](Style& s) { s.curseur = Curseur::main; });
      rangee->arret_de_tabulation();
      if (c.on_change)
        rangee->sur_clic([h = c.on_change, v2 = !c.checked](const Clic&, cadre::ContexteDeFenetre& x) {
          (*h)(v2, x, *x.application());
        });
    }
    return rangee;
  });
}

// ---------------------------------------------------------------- slider

double PSlider::position() const {
  if (!(maximum > minimum)) return 0;
  return std::clamp((value - minimum) / (maximum - minimum), 0.0, 1.0);
}

double PSlider::key_step() const { return step && *step > 0 ? *step : (maximum - minimum) / 20; }

double PSlider::snapped(double v) const {
  if (!(maximum > minimum)) return minimum;
  // Halves away from zero, as std::round does.
  if (step && *step > 0) v = minimum + std::round((v - minimum) / *step) * *step;
  return std::clamp(v, minimum, maximum);
}

double PSlider::value_at(double x, double gauche, double largeur) const {
  const double t = std::clamp((x - gauche) / std::max(largeur, 1.0), 0.0, 1.0);
  return snapped(minimum + (maximum - minimum) * t);
}

std::string PSlider::text_of_value() const {
  if (value_text && *value_text) return (*value_text)(value);
  const float pourcent = static_cast<float>(position()) * 100.0f;
  return std::to_string(std::lround(pourcent)) + " %";
}

cadre::ElementBoite PSlider::element() && {
  return cadre::composant([c = std::move(*this)](cadre::ContexteDeFenetre& cx) -> cadre::ElementBoite {
    const PTheme& theme = PTheme::global(app_de(cx));
    const PRoles r = PRoles::de(theme);
    const auto appui = use_press_state(c.id, cx);
    const bool actif = !c.disabled;
    const bool pilote = c.pressed_override.has_value();
    const bool vivant = actif && !pilote;
    const auto rail_bornes = cx.etat<Bornes>(c.id + "/p-rail");
    const float t = static_cast<float>(c.position());

    // The knob's look.
    float taille = 16, alpha_du_bord = r.filet.a * 0.5f;
    OmbreDeBoite o = noire(0.15f, 1, 1.5f);
    bool face_enfoncee = false;
    if (actif && (c.pressed_override == true || (!pilote && appui.enfonce))) {
      taille = 17.6f;
      alpha_du_bord = 0;
      o = ombre(r.accent.fois_alpha(0.3f), 0, 0, 4, 0);
      face_enfoncee = true;
    } else if (actif && c.pressed_override == false) {
      taille = 16.96f;
      alpha_du_bord = r.filet.a;
      o = noire(0.22f, 1, 2.5f);
    }
    if (theme.reduced_motion) taille = 16;

    auto knob = bouton_rond(face_enfoncee, taille, cx, c.id);
    knob->id("p-slider-knob").style([&](Style& s) {
      s.positionnement = cadre::Positionnement::absolu;
      s.encarts.haut = Dimension::pourcent(50);
      s.encarts.gauche = Dimension::pourcent(t * 100);
      s.marges.haut = Dimension::px(-8);
      s.marges.gauche = Dimension::px(-8);
      s.largeur = Dimension::px(taille);
      s.hauteur = Dimension::px(taille);
      s.bordures = {1, 1, 1, 1};
      s.couleur_de_bordure = rgb(r.filet.avec_alpha(alpha_du_bord));
      s.ombres = {o};
    });
    if (vivant && !appui.enfonce)
      knob->survol_du_groupe("p-slider", [filet = r.filet](Style& s) {
        s.couleur_de_bordure = rgb(filet);
        s.ombres = {noire(0.22f, 1, 2.5f)};
      });

    auto rail = cadre::div();
    rail->style([&](Style& s) {
      s.largeur = Dimension::pourcent(100);
      s.hauteur = Dimension::px(4);
      rond(s);
      s.fond = rgb(r.remplissage_de_controle);
      s.ombres = {noire(0.10f, 1, 1.5f, true)};
    });
    auto mesure = cadre::canevas(nullptr, [rail_bornes](const Bornes& b, std::any&, cadre::ContexteDeFenetre&) {
      *rail_bornes = b;
    });
    mesure->style([](Style& s) {
      s.positionnement = cadre::Positionnement::absolu;
      s.encarts.haut = Dimension::px(0);
      s.encarts.gauche = Dimension::px(0);
      s.largeur = Dimension::pourcent(100);
      s.hauteur = Dimension::pourcent(100);
    });
    rail->enfant(std::move(mesure));
    auto plein = cadre::div();
    plein->style([&](Style& s) {
      s.positionnement = cadre::Positionnement::absolu;
      s.encarts.haut = Dimension::px(0);
      s.encarts.gauche = Dimension::px(-8);
      s.hauteur = Dimension::pourcent(100);
      s.largeur = Dimension::pourcent(t * 100);
      s.remplissage.gauche = Dimension::px(8);
      rond(s);
      s.fond = rgb(r.accent);
      s.ombres = {lueur(r.accent, 3)};
    });
    rail->enfant(std::move(plein));
    rail->enfant(std::move(knob));

    auto dehors = cadre::div();
    dehors->id(c.id).groupe("p-slider").style([&](Style& s) {
      s.alignement_des_elements = cadre::Alignement::centre;
      s.largeur = Dimension::pourcent(100);
      s.hauteur = Dimension::px(20);
      s.largeur_min = Dimension::px(120);
      s.remplissage.gauche = Dimension::px(8);
      s.remplissage.droite = Dimension::px(8);
      if (c.disabled) s.opacite = 0.45f;
    });
    const double pas = c.key_step();
    cadre::DescriptionAccessible a{.role = cadre::RoleAccessible::curseur,
                                   .nom = c.label,
                                   .valeur = c.text_of_value(),
                                   .valeur_numerique = c.value,
                                   .minimum = c.minimum,
                                   .maximum = c.maximum,
                                   .pas = pas,
                                   .desactive = c.disabled};
    if (vivant && c.on_change) {
      const auto h = c.on_change;
      const PSlider copie = c;
      a.actions.push_back({"augmenter", [h, copie, pas](cadre::ContexteDeFenetre& x) {
                             (*h)(std::clamp(copie.value + pas, copie.minimum, copie.maximum), x, *x.application());
                           }});
      a.actions.push_back({"diminuer", [h, copie, pas](cadre::ContexteDeFenetre& x) {
                             (*h)(std::clamp(copie.value - pas, copie.minimum, copie.maximum), x, *x.application());
                           }});
    }
    dehors->accessible(std::move(a));
    dehors->enfant(std::move(rail));
    if (vivant) {
      dehors->style([](Style& s) { s.curseur = Curseur::main; });
      dehors->arret_de_tabulation();
      dehors->focus_visible(focus_ring(r.accent));
      track_press(*dehors, appui.poignee);
      if (c.on_change) {
        const auto h = c.on_change;
        const PSlider copie = c;
        dehors->sur_bouton_enfonce([h, copie, rail_bornes](const cadriciel::plateforme::BoutonEnfonce& e,
                                                           cadre::Propagation&, cadre::ContexteDeFenetre& x) {
          if (e.bouton != cadriciel::plateforme::BoutonSouris::gauche) return;
          (*h)(copie.value_at(e.position.x, rail_bornes->x, rail_bornes->largeur), x, *x.application());
        });
        dehors->sur_glisser([h, copie, rail_bornes](const cadriciel::plateforme::PointeurDeplace& d,
                                                    cadre::ContexteDeFenetre& x) {
          (*h)(copie.value_at(d.position.x, rail_bornes->x, rail_bornes->largeur), x, *x.application());
        });
        cadre::ContexteDeFenetre* fenetre = &cx;
        dehors->sur_touche([h, copie, pas, fenetre](const cadriciel::plateforme::Frappe& f, cadre::Phase phase,
                                                    cadre::Propagation& p) {
          if (phase != cadre::Phase::remontee || !f.modificateurs.aucun()) return;
          double v;
          if (f.touche == "left" || f.touche == "down") v = copie.value - pas;
          else if (f.touche == "right" || f.touche == "up") v = copie.value + pas;
          else return;
          p.arreter();
          (*h)(std::clamp(v, copie.minimum, copie.maximum), *fenetre, *fenetre->application());
        });
      }
    }
    return dehors;
  });
}

// ---------------------------------------------------------- close button

std::string close_tooltip_text(const std::string& label) { return label + " (Esc)"; }

cadre::ElementBoite PCloseButton::element() && {
  return cadre::composant([c = std::move(*this)](cadre::ContexteDeFenetre& cx) -> cadre::ElementBoite {
    Application& app = app_de(cx);
    const PTheme& theme = PTheme::global(app);
    const PRoles r = PRoles::de(theme);
    const auto appui = use_press_state(c.id, cx);
    const bool enfonce = appui.enfonce || c.pressed_override == true;
    const float v = legibility_veil_strength(theme);
    const Hsla voile{0, 0, 1, 0.6f * v};
    const Hsla icone_c = c.solid ? r.fermeture.icone : r.fermeture.icone_sur_verre;

    auto bouton = cadre::div();
    bouton->id(c.id).groupe("p-close").style([&](Style& s) {
      s.alignement_des_elements = cadre::Alignement::centre;
      s.justification = cadre::Justification::centre;
      s.croissance = 0;
      s.retrecissement = 0;
      s.largeur = Dimension::px(28);
      s.hauteur = Dimension::px(28);
      rond(s);
      s.texte.couleur = rgb(icone_c);
      if (c.solid) {
        s.bordures = {1, 1, 1, 1};
        s.couleur_de_bordure = rgb(r.fermeture.bord);
        if (c.pressed_override == true) s.fond = rgb(r.fermeture.enfonce);
        else if (c.pressed_override == false) s.fond = rgb(r.fermeture.survol);
        else s.fond = rgb(r.fermeture.survol.avec_alpha(0));
      }
    });
    bouton->accessible({.role = cadre::RoleAccessible::bouton, .nom = c.label});
    bouton->info_bulle(tooltip(close_tooltip_text(c.label)));
    if (!c.solid) {
      bouton->enfant(glass_layer("p-close-glass", PGlass::lifted(), enfonce, 14, false, app));
      auto voile_d = cadre::div();
      voile_d->id("p-close-veil").style([&](Style& s) {
        s.positionnement = cadre::Positionnement::absolu;
        s.encarts.haut = Dimension::px(0);
        s.encarts.gauche = Dimension::px(0);
        s.largeur = Dimension::pourcent(100);
        s.hauteur = Dimension::pourcent(100);
        rond(s);
        if (c.pressed_override == false) s.fond = rgb(voile);
      });
      if (!c.pressed_override && !enfonce)
        voile_d->survol_du_groupe("p-close", [x = rgb(voile)](Style& s) { s.fond = x; });
      bouton->enfant(std::move(voile_d));
    }
    if (!c.pressed_override) {
      bouton->style([](Style& s) { s.curseur = Curseur::main; });
      bouton->arret_de_tabulation();
      bouton->focus_visible(focus_ring(r.accent));
      if (c.solid) {
        bouton->survol([x = rgb(r.fermeture.survol)](Style& s) { s.fond = x; });
        bouton->actif([x = rgb(r.fermeture.enfonce)](Style& s) { s.fond = x; });
      } else {
        track_press(*bouton, appui.poignee);
      }
      if (c.on_click) bouton->sur_clic(clic_vers(c.on_click));
      else bouton->sur_clic([](const Clic&, cadre::ContexteDeFenetre&) {});
    }
    auto x = icon("x-bold", icone_c, 11);
    bouton->enfant(std::move(x));
    return bouton;
  });
}

}  // namespace orvath::kit
