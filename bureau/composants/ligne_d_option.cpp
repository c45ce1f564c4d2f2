#include "bureau/composants/ligne_d_option.hpp"

#include "bureau/composants/bouton_icone.hpp"
#include "cadriciel/cadre/elements/texte.hpp"
#include "kit/theme.hpp"

namespace orvath::composants {

namespace cadre = cadriciel::cadre;
using cadre::Dimension;
using cadre::Style;

std::unique_ptr<cadre::Div> ligne_d_option(const CouleursDOption& c, std::string identifiant, std::string libelle,
                                           bool choisi, kit::PClickHandler action) {
  auto ligne = cadre::div();
  ligne->id(std::move(identifiant)).style([](Style& s) {
    s.alignement_des_elements = cadre::Alignement::centre;
    s.rayons = {9999, 9999, 9999, 9999};
    s.remplissage = {Dimension::px(9), Dimension::px(12), Dimension::px(9), Dimension::px(12)};
    s.ecart_colonnes = Dimension::px(10);
  });
  ligne->survol([f = c.survol.en_rgb()](Style& s) { s.fond = f; });
  auto etiquette = cadre::div();
  etiquette->style([&](Style& s) {
    s.croissance = 1;
    s.retrecissement = 1;
    s.largeur_min = Dimension::px(0);
    s.texte.famille = "IBM Plex Sans";
    s.texte.taille = Dimension::px(13);
    s.texte.graisse = 400;
    s.texte.hauteur_de_ligne = 1.3f;
    s.texte.couleur = c.libelle.en_rgb();
  });
  auto t = cadre::texte(std::move(libelle));
  t->ellipse();
  etiquette->enfant(std::move(t));
  ligne->enfant(std::move(etiquette));
  if (choisi) ligne->enfant(icone("check", 16, c.coche));
  ligne->accessible({.role = cadre::RoleAccessible::bouton, .nom = "", .selectionne = choisi});
  if (action) ligne->sur_clic(kit::clic_vers(std::move(action)));
  return ligne;
}

std::unique_ptr<cadre::Div> bulle_entrante(cadre::Application& app) {
  const kit::PTheme& t = kit::PTheme::global(app);
  auto b = cadre::div();
  b->style([&](Style& s) {
    s.rayons = {14, 14, 14, 14};
    s.fond = t.palette.surface.en_rgb();
    s.texte.couleur = t.palette.text.en_rgb();
    s.ombres.push_back({t.palette.shadow_near.en_rgb(), 0, 2, 6, 0, false});
    s.ombres.push_back({t.palette.rim_light.en_rgb(), 0, 1, 0, 0, true});
  });
  return b;
}

}  // namespace orvath::composants
