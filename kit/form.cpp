#include "kit/form.hpp"

#include "cadriciel/cadre/elements/composant.hpp"
#include "cadriciel/cadre/elements/texte.hpp"
#include "kit/glass.hpp"
#include "kit/ground.hpp"
#include "kit/icones.hpp"
#include "kit/roles.hpp"

namespace orvath::kit {

namespace cadre = cadriciel::cadre;
using cadre::Dimension;
using cadre::Style;

cadre::ElementBoite PFormRowButton::element() && {
  // Built from the theme alone: the row keeps nothing between frames.
  return cadre::composant([r = std::move(*this)](cadre::ContexteDeFenetre& cx) -> cadre::ElementBoite {
    const PPalette& p = PTheme::global(*cx.application()).palette;
    const Hsla texte_c = r.destructive ? p.danger_text : p.accent_strong;
    const bool vivant = !r.fixed_look && !r.disabled;
    auto racine = cadre::div();
    racine->id(r.id).groupe("p-row-button").style([&](Style& s) {
      s.alignement_des_elements = cadre::Alignement::centre;
      s.largeur = Dimension::pourcent(100);
      s.hauteur_min = Dimension::px(44);
      s.remplissage.gauche = Dimension::px(16);
      s.remplissage.droite = Dimension::px(16);
      if (r.disabled) s.opacite = 0.45f;
    });
    racine->accessible({.role = cadre::RoleAccessible::bouton, .nom = r.label, .desactive = r.disabled});
    auto lavis = cadre::div();
    const bool lavis_fixe = r.fixed_look && !r.disabled;
    lavis->id("p-row-veil").style([&](Style& s) {
      s.positionnement = cadre::Positionnement::absolu;
      s.encarts = {Dimension::px(5), Dimension::px(8), Dimension::px(5), Dimension::px(8)};
      s.rayons = {14, 14, 14, 14};
      s.fond = p.ink_faint.en_rgb();
      s.opacite = lavis_fixe ? 1.0f : 0.0f;
    });
    if (vivant) lavis->survol_du_groupe("p-row-button", [](Style& s) { s.opacite = 1; });
    racine->enfant(std::move(lavis));
    auto ligne = cadre::div();
    ligne->id("p-row-label").style([&](Style& s) {
      s.alignement_des_elements = cadre::Alignement::centre;
      s.ecart_colonnes = Dimension::px(8);
      s.texte.famille = "IBM Plex Sans";
      s.texte.taille = Dimension::px(13);
      s.texte.hauteur_de_ligne = 1.3f;
      s.texte.graisse = 400;
      s.texte.couleur = texte_c.en_rgb();
      if (!r.disabled && r.fixed_look == PButtonLook::Pressed) s.opacite = 0.6f;
    });
    if (vivant) ligne->actif_du_groupe("p-row-button", [](Style& s) { s.opacite = 0.6f; });
    if (r.icon) ligne->enfant(kit::icon(*r.icon, texte_c, 15));
    auto t = cadre::texte(r.label);
    t->une_ligne();
    ligne->enfant(std::move(t));
    racine->enfant(std::move(ligne));
    if (vivant) {
      racine->style([](Style& s) { s.curseur = cadriciel::plateforme::Curseur::main; });
      racine->arret_de_tabulation();
      if (r.on_click) racine->sur_clic(clic_vers(r.on_click));
    }
    return racine;
  });
}

}  // namespace orvath::kit

namespace orvath::kit {

namespace {

Couleur rgb(const Hsla& h) { return h.en_rgb(); }

void police(Style& s, const char* famille, float taille, std::uint16_t graisse, float ligne, const Hsla& c) {
  s.texte.famille = famille;
  s.texte.taille = Dimension::px(taille);
  s.texte.hauteur_de_ligne = ligne / taille;
  s.texte.graisse = graisse;
  s.texte.couleur = rgb(c);
}

}  // namespace

std::string back_link_name(const std::string& label) { return "Retour à " + label; }

cadre::ElementBoite PPageTitle::element(Application& app) const {
  const PRoles r = PRoles::de(PTheme::global(app));
  auto racine = cadre::div();
  racine->style([](Style& s) {
    s.direction = cadre::DirectionFlex::colonne;
    s.ecart_lignes = Dimension::px(6);
    s.ecart_colonnes = Dimension::px(6);
    s.largeur = Dimension::pourcent(100);
  });
  auto titre = cadre::div();
  titre->id("p-page-title-" + title).style([&](Style& s) {
    police(s, "IBM Plex Sans Condensed", 26, 600, 33.8f, r.texte_principal);
  });
  titre->accessible({.role = cadre::RoleAccessible::titre, .nom = title});
  titre->enfant(cadre::texte(title));
  racine->enfant(std::move(titre));
  if (!subtitle.empty()) {
    auto sous = cadre::div();
    sous->style([&](Style& s) { police(s, "IBM Plex Sans", 13, 400, 16.9f, r.texte_secondaire); });
    sous->enfant(cadre::texte(subtitle));
    racine->enfant(std::move(sous));
  }
  return racine;
}

namespace {

cadre::ElementBoite section(const PFormSection& sec, bool plate, Application& app) {
  const PRoles r = PRoles::de(PTheme::global(app));
  auto racine = cadre::div();
  racine->style([](Style& s) {
    s.direction = cadre::DirectionFlex::colonne;
    s.ecart_lignes = Dimension::px(8);
    s.ecart_colonnes = Dimension::px(8);
    s.largeur = Dimension::pourcent(100);
  });
  if (sec.title) {
    auto tete = cadre::div();
    tete->id("p-section-" + *sec.title).style([&](Style& s) {
      s.alignement_des_elements = cadre::Alignement::centre;
      s.ecart_colonnes = Dimension::px(6);
      s.remplissage.bas = Dimension::px(4);
      police(s, "IBM Plex Sans", 13, 600, 16.9f, r.texte_principal);
    });
    tete->accessible({.role = cadre::RoleAccessible::titre, .nom = *sec.title});
    if (sec.icon) tete->enfant(icon(*sec.icon, r.texte_secondaire, 12));
    tete->enfant(cadre::texte(*sec.title));
    racine->enfant(std::move(tete));
  }
  const bool que_des_blocs =
      !sec.rows.empty() && std::all_of(sec.rows.begin(), sec.rows.end(),
                                       [](const FormRow& f) { return f.kind == FormRowKind::Block; });
  const auto prendre = [](const FormRow& f) -> cadre::ElementBoite {
    if (!f.element || !*f.element) return cadre::div();
    return std::move(*f.element);
  };
  if (que_des_blocs) {
    auto pile = cadre::div();
    pile->style([](Style& s) {
      s.direction = cadre::DirectionFlex::colonne;
      s.ecart_lignes = Dimension::px(12);
      s.ecart_colonnes = Dimension::px(12);
    });
    for (const auto& f : sec.rows) pile->enfant(prendre(f));
    racine->enfant(std::move(pile));
  } else if (!sec.rows.empty()) {
    auto surf = surface(cadre::div(), PGlass::panel(1, plate), app, 22);
    surf->style([&](Style& s) {
      s.direction = cadre::DirectionFlex::colonne;
      if (!sec.divided) {
        s.ecart_lignes = Dimension::px(2);
        s.ecart_colonnes = Dimension::px(2);
        s.remplissage.haut = Dimension::px(2);
        s.remplissage.bas = Dimension::px(2);
      }
    });
    for (std::size_t i = 0; i < sec.rows.size(); ++i) {
      const FormRow& f = sec.rows[i];
      if (sec.divided && i > 0) {
        auto sep = cadre::div();
        sep->style([](Style& s) {
          s.direction = cadre::DirectionFlex::colonne;
          s.remplissage.gauche = Dimension::px(16);
        });
        auto ligne = cadre::div();
        ligne->style([&](Style& s) {
          s.hauteur = Dimension::px(1);
          s.fond = rgb(r.filet);
        });
        sep->enfant(std::move(ligne));
        surf->enfant(std::move(sep));
      }
      switch (f.kind) {
        case FormRowKind::Row: {
          auto rangee = cadre::div();
          rangee->style([](Style& s) {
            s.alignement_des_elements = cadre::Alignement::centre;
            s.hauteur_min = Dimension::px(44);
            s.remplissage = {Dimension::px(8), Dimension::px(16), Dimension::px(8), Dimension::px(16)};
          });
          rangee->enfant(prendre(f));
          surf->enfant(std::move(rangee));
          break;
        }
        case FormRowKind::Bare: surf->enfant(prendre(f)); break;
        case FormRowKind::Block: {
          auto bloc = cadre::div();
          bloc->style([](Style& s) {
            s.direction = cadre::DirectionFlex::colonne;
            s.remplissage = {Dimension::px(12), Dimension::px(12), Dimension::px(12), Dimension::px(12)};
          });
          bloc->enfant(prendre(f));
          surf->enfant(std::move(bloc));
          break;
        }
      }
    }
    racine->enfant(std::move(surf));
  }
  if (sec.footnote) {
    auto note = cadre::div();
    note->style([&](Style& s) {
      s.remplissage.gauche = Dimension::px(2);
      s.remplissage.droite = Dimension::px(2);
      police(s, "IBM Plex Sans", 12, 400, 15.6f, r.texte_secondaire);
    });
    note->enfant(cadre::texte(*sec.footnote));
    racine->enfant(std::move(note));
  }
  return racine;
}

}  // namespace

cadre::ElementBoite PFormSection::element(Application& app) const { return section(*this, flat, app); }

cadre::ElementBoite PForm::element() && {
  return cadre::composant([f = std::make_shared<PForm>(std::move(*this))](cadre::ContexteDeFenetre& cx) -> cadre::ElementBoite {
    Application& app = *cx.application();
    const PRoles r = PRoles::de(PTheme::global(app));
    auto colonne = cadre::div();
    colonne->style([](Style& s) {
      s.direction = cadre::DirectionFlex::colonne;
      s.largeur = Dimension::pourcent(100);
      s.largeur_max = Dimension::px(680);
    });
    if (f->back) {
      auto lien = cadre::div();
      lien->id("p-form-back").style([&](Style& s) {
        s.alignement_des_elements = cadre::Alignement::centre;
        s.ecart_colonnes = Dimension::px(3);
        s.remplissage.bas = Dimension::px(10);
        s.curseur = cadriciel::plateforme::Curseur::main;
        police(s, "IBM Plex Sans", 12, 500, 15.6f, r.lien);
      });
      lien->survol([](Style& s) { s.opacite = 0.6f; });
      lien->accessible({.role = cadre::RoleAccessible::lien, .nom = back_link_name(f->back->first)});
      if (f->back->second) lien->sur_clic(clic_vers(f->back->second));
      lien->enfant(icon("caret-left", r.lien, 11));
      lien->enfant(cadre::texte(f->back->first));
      // The link stays as wide as its content.
      auto rangee = cadre::div();
      rangee->enfant(std::move(lien));
      colonne->enfant(std::move(rangee));
    }
    if (f->title) {
      auto boite = cadre::div();
      boite->style([](Style& s) {
        s.direction = cadre::DirectionFlex::colonne;
        s.remplissage.bas = Dimension::px(28);
      });
      boite->enfant(f->title->element(app));
      colonne->enfant(std::move(boite));
    }
    auto sections = cadre::div();
    sections->style([](Style& s) {
      s.direction = cadre::DirectionFlex::colonne;
      s.ecart_lignes = Dimension::px(32);
      s.ecart_colonnes = Dimension::px(32);
    });
    for (const auto& sec : f->sections) sections->enfant(section(sec, sec.flat || f->flat_sections, app));
    colonne->enfant(std::move(sections));
    auto contenu = cadre::div();
    const bool titre = f->title.has_value();
    contenu->style([&](Style& s) {
      s.direction = cadre::DirectionFlex::colonne;
      s.alignement_des_elements = cadre::Alignement::debut;
      s.largeur = Dimension::pourcent(100);
      s.remplissage = {Dimension::px(titre ? 36 : 16), Dimension::px(titre ? 40 : 24), Dimension::px(48),
                       Dimension::px(titre ? 40 : 24)};
    });
    contenu->enfant(std::move(colonne));
    auto dehors = cadre::div();
    dehors->id(f->id).style([&](Style& s) {
      s.direction = cadre::DirectionFlex::colonne;
      s.largeur = Dimension::pourcent(100);
      s.hauteur = Dimension::pourcent(100);
      s.texte.couleur = rgb(r.texte_principal);
      if (f->scrolls) s.debordement = cadre::Debordement::defilement;
    });
    dehors->enfant(std::move(contenu));
    if (!f->with_background) return dehors;
    auto fond = ground_backdrop(app);
    fond->style([](Style& s) {
      s.largeur = Dimension::pourcent(100);
      s.hauteur = Dimension::pourcent(100);
    });
    fond->enfant(std::move(dehors));
    return fond;
  });
}

cadre::ElementBoite PFormButtons::element() && {
  auto rangee = cadre::div();
  rangee->style([&](Style& s) {
    s.retour = cadre::RetourALaLigne::avec;
    s.ecart_lignes = Dimension::px(8);
    s.ecart_colonnes = Dimension::px(8);
    s.largeur = Dimension::pourcent(100);
    if (!leading) s.justification = cadre::Justification::fin;
  });
  for (auto& b : buttons) rangee->enfant(std::move(b).element());
  return rangee;
}

cadre::ElementBoite PLabeledContent::element(Application& app) && {
  const PRoles r = PRoles::de(PTheme::global(app));
  auto rangee = cadre::div();
  rangee->style([&](Style& s) {
    s.alignement_des_elements = cadre::Alignement::centre;
    s.ecart_lignes = Dimension::px(12);
    s.ecart_colonnes = Dimension::px(12);
    s.largeur = Dimension::pourcent(100);
    police(s, "IBM Plex Sans", 13, 400, 16.9f, r.texte_principal);
  });
  auto gauche = cadre::div();
  gauche->style([&](Style& s) {
    s.croissance = 1;
    s.retrecissement = 1;
    s.base = Dimension::px(0);
    s.texte.couleur = rgb(r.texte_principal);
  });
  gauche->enfant(cadre::texte(label));
  auto droite = cadre::div();
  droite->style([&](Style& s) { s.texte.couleur = rgb(r.texte_discret); });
  if (content && *content) droite->enfant(std::move(*content));
  rangee->enfant(std::move(gauche));
  rangee->enfant(std::move(droite));
  return rangee;
}

}  // namespace orvath::kit
