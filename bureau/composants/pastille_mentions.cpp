#include "bureau/composants/pastille_mentions.hpp"

#include <algorithm>
#include <chrono>

#include "cadriciel/cadre/elements/animation.hpp"
#include "cadriciel/cadre/elements/composant.hpp"
#include "cadriciel/cadre/elements/div.hpp"
#include "cadriciel/cadre/elements/texte.hpp"
#include "kit/theme.hpp"
#include "kit/timing.hpp"

namespace orvath::composants {

namespace cadre = cadriciel::cadre;
using cadre::Dimension;
using cadre::Hsla;
using cadre::Style;

std::string texte_de_mentions(std::uint64_t compte) {
  return compte < 100 ? std::to_string(compte) : std::string("99+");
}

bool doit_sauter(SautDeMentions& etat, std::uint64_t compte) {
  if (!etat.saute && compte == etat.dernier) return false;
  if (compte != etat.dernier) etat = {compte, true};
  return true;
}

cadre::ElementBoite PastilleMentions::element() const {
  return cadre::composant([cle = cle, compte = compte](cadre::ContexteDeFenetre& cx) -> cadre::ElementBoite {
    const kit::PTheme& theme = kit::PTheme::global(*cx.application());
    const std::string texte = texte_de_mentions(compte);
    auto pilule = cadre::div();
    pilule->id("mentions-" + cle).style([&](Style& s) {
      s.retrecissement = 0;
      s.justification = cadre::Justification::centre;
      s.alignement_des_elements = cadre::Alignement::centre;
      s.hauteur = Dimension::px(16);
      s.largeur_min = Dimension::px(16);
      s.remplissage.gauche = Dimension::px(4);
      s.remplissage.droite = Dimension::px(4);
      s.rayons = {9999, 9999, 9999, 9999};
      s.fond = theme.palette.danger.en_rgb();
      s.texte.famille = "IBM Plex Sans";
      s.texte.graisse = 700;
      s.texte.taille = Dimension::px(10);
      s.texte.hauteur_de_ligne = 1.3f;
      s.texte.couleur = Hsla{0, 0, 1, 1}.en_rgb();
    });
    pilule->accessible({.role = cadre::RoleAccessible::texte, .nom = texte + " mentions"});
    auto t = cadre::texte(texte);
    t->une_ligne();
    pilule->enfant(std::move(t));

    auto etat = cx.etat<SautDeMentions>("mentions-saut-" + cle, SautDeMentions{compte, false});
    if (!doit_sauter(*etat, compte)) return pilule;
    kit::PMotion m = kit::PMotion::springy({246.74f, 21.99f, 1.0f});
    m.duration = std::chrono::milliseconds(250);
    m.offset_y = 6;
    return kit::animer_l_apparition(std::move(pilule), {"mentions-saut-" + cle, compte}, m, *cx.application());
  });
}

}  // namespace orvath::composants
