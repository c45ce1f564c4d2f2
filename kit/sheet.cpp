#include "kit/sheet.hpp"

#include "cadriciel/cadre/elements/composant.hpp"
#include "cadriciel/cadre/elements/texte.hpp"
#include "kit/controls.hpp"
#include "kit/glass.hpp"
#include "kit/icones.hpp"
#include "kit/roles.hpp"

namespace orvath::kit {

namespace cadre = cadriciel::cadre;
using cadre::Dimension;
using cadre::Style;

cadre::ElementBoite PSheetTitle::element() && {
  return cadre::composant([t = std::move(*this)](cadre::ContexteDeFenetre& cx) -> cadre::ElementBoite {
    Application& app = *cx.application();
    const PRoles r = PRoles::de(PTheme::global(app));
    auto racine = cadre::div();
    racine->style([](Style& s) {
      s.alignement_des_elements = cadre::Alignement::debut;
      s.ecart_colonnes = Dimension::px(16);
      s.ecart_lignes = Dimension::px(16);
      s.largeur = Dimension::pourcent(100);
      s.remplissage = {Dimension::px(22), Dimension::px(24), Dimension::px(8), Dimension::px(24)};
    });
    if (t.on_back) {
      auto retour = cadre::div();
      retour->id("p-sheet-back").groupe("p-sheet-back").style([&](Style& s) {
        s.marges.haut = Dimension::px(4);
        s.alignement_des_elements = cadre::Alignement::centre;
        s.justification = cadre::Justification::centre;
        s.croissance = 0;
        s.retrecissement = 0;
        s.largeur = Dimension::px(30);
        s.hauteur = Dimension::px(30);
        s.rayons = {9999, 9999, 9999, 9999};
        s.fond = r.remplissage_de_bouton.en_rgb();
        s.curseur = cadriciel::plateforme::Curseur::main;
      });
      retour->survol([c = r.voile_de_controle.fois_alpha(0.3f).en_rgb()](Style& s) { s.fond = c; });
      retour->actif([c = r.voile_de_controle.fois_alpha(0.5f).en_rgb()](Style& s) { s.fond = c; });
      retour->accessible({.role = cadre::RoleAccessible::bouton, .nom = nom_retour});
      retour->arret_de_tabulation();
      retour->focus_visible(focus_ring(r.accent));
      retour->sur_clic(clic_vers(t.on_back));
      retour = glass_dressing(std::move(retour), false, "p-sheet-back", app, 15);
      retour->enfant(icon("caret-left", r.texte_discret, 14));
      racine->enfant(std::move(retour));
    }
    auto colonne = cadre::div();
    colonne->style([](Style& s) {
      s.direction = cadre::DirectionFlex::colonne;
      s.croissance = 1;
      s.retrecissement = 1;
      s.base = Dimension::px(0);
      s.largeur_min = Dimension::px(0);
      s.ecart_lignes = Dimension::px(4);
    });
    auto titre = cadre::div();
    titre->id("p-sheet-heading").style([&](Style& s) {
      s.texte.famille = "IBM Plex Sans Condensed";
      s.texte.graisse = 600;
      s.texte.taille = Dimension::px(22);
      s.texte.hauteur_de_ligne = 1.3f;
      s.texte.couleur = r.texte_principal.en_rgb();
      s.debordement = cadre::Debordement::cache;
    });
    titre->accessible({.role = cadre::RoleAccessible::titre, .nom = t.title});
    auto x = cadre::texte(t.title);
    x->lignes_max(2);
    titre->enfant(std::move(x));
    colonne->enfant(std::move(titre));
    auto sous = cadre::div();
    sous->style([&](Style& s) {
      s.texte.famille = "IBM Plex Sans";
      s.texte.graisse = 400;
      s.texte.taille = Dimension::px(12);
      s.texte.hauteur_de_ligne = 1.3f;
      s.texte.couleur = r.texte_secondaire.en_rgb();
      // An empty subtitle keeps its line.
      s.hauteur_min = Dimension::px(15.6f);
    });
    sous->enfant(cadre::texte(t.subtitle));
    colonne->enfant(std::move(sous));
    racine->enfant(std::move(colonne));
    PCloseButton fermer("p-sheet-close", t.close_label);
    fermer.on_click = t.on_close;
    racine->enfant(std::move(fermer).element());
    return racine;
  });
}

}  // namespace orvath::kit
