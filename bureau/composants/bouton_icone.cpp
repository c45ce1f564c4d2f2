#include "bureau/composants/bouton_icone.hpp"

#include "cadriciel/cadre/elements/composant.hpp"
#include "kit/etats.hpp"
#include "kit/glass.hpp"
#include "kit/icones.hpp"
#include "kit/tone.hpp"

namespace orvath::composants {

namespace cadre = cadriciel::cadre;
using cadre::Dimension;
using cadre::Style;

cadre::ElementBoite icone(std::string_view nom, float taille, Hsla couleur) {
  return kit::icon(nom, couleur, taille);
}

TeintesDeBouton teintes_de_bouton(const BoutonIcone& b, const kit::PTheme& t) {
  const Hsla p = t.palette.hover;              // plain hover fill
  const Hsla a = t.palette.accent;             // accent
  const Hsla i = t.palette.accent_strong;      // tinted icon colour
  const Hsla s = t.palette.accent_soft;        // selected hover fill
  const Hsla j = t.palette.accent_strong;      // selected icon colour
  const Hsla k = t.palette.ink_secondary;      // plain icon colour
  if (b.couleurs) {
    return {b.couleurs->fond, kit::mix_hsla(b.couleurs->fond, Hsla{0, 0, 1, 1}, 0.12f), b.couleurs->icone};
  }
  if (b.choisi && b.teinte) return {a.fois_alpha(0.2f), s, i};
  if (b.choisi) return {s.avec_alpha(0), s, j};
  if (b.teinte && !b.verre) return {a.fois_alpha(0.2f), p, i};
  return {p.avec_alpha(0), p, k};
}

cadre::ElementBoite BoutonIcone::element() && {
  return cadre::composant([b = std::move(*this)](cadre::ContexteDeFenetre& cx) -> cadre::ElementBoite {
    cadre::Application& app = *cx.application();
    const kit::PTheme& theme = kit::PTheme::global(app);
    const TeintesDeBouton c = teintes_de_bouton(b, theme);
    const float cote = b.taille * b.echelle;
    const float rayon = rayon_du_bouton(b.taille, b.echelle, b.rond);
    auto boite = cadre::div();
    if (b.verre) boite = kit::surface(std::move(boite), kit::PGlass::lifted(), app, rayon);
    const Hsla icone_c = b.verre && !b.couleurs ? theme.glass_ink.text : c.icone;
    auto appui = kit::use_press_state(b.id, cx);
    boite->id(b.id).style([&](Style& s) {
      s.largeur = Dimension::px(cote);
      s.hauteur = Dimension::px(cote);
      s.retrecissement = 0;
      s.justification = cadre::Justification::centre;
      s.alignement_des_elements = cadre::Alignement::centre;
      s.rayons = {rayon, rayon, rayon, rayon};
      s.fond = c.fond.en_rgb();
      if (appui.enfonce) s.opacite = 0.75f;
    });
    boite->survol([f = c.survol.en_rgb()](Style& s) { s.fond = f; });
    kit::track_press(*boite, appui.poignee);
    cadre::DescriptionAccessible d{.role = cadre::RoleAccessible::bouton, .nom = b.libelle};
    if (b.bascule != EtatDeBascule::sans) {
      d.role = cadre::RoleAccessible::interrupteur;
      d.coche = b.bascule == EtatDeBascule::oui;
    } else {
      d.coche = b.teinte;  // the pressed state of a plain button
    }
    boite->accessible(std::move(d));
    if (b.sur_clic) {
      boite->arret_de_tabulation().focus_visible(kit::focus_ring(theme.palette.accent));
      boite->sur_clic(kit::clic_vers(b.sur_clic));
    }
    boite->enfant(composants::icone(b.icone, cote_de_l_icone(b.taille, b.echelle), icone_c));
    return boite;
  });
}

}  // namespace orvath::composants
