#include "kit/form.hpp"

#include "cadriciel/cadre/elements/composant.hpp"
#include "cadriciel/cadre/elements/texte.hpp"
#include "kit/icones.hpp"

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
