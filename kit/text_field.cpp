#include "kit/text_field.hpp"

#include "cadriciel/cadre/elements/canevas.hpp"
#include "cadriciel/cadre/elements/composant.hpp"
#include "cadriciel/cadre/elements/div.hpp"
#include "cadriciel/cadre/elements/texte.hpp"
#include "kit/ground.hpp"
#include "kit/roles.hpp"

namespace orvath::kit {

namespace plateforme = cadriciel::plateforme;
using cadre::Dimension;
using cadre::Style;

cadre::ElementBoite PFieldFrame::element() const {
  return cadre::composant([f = *this](cadre::ContexteDeFenetre& cx) -> cadre::ElementBoite {
    cadre::Application* app = cx.application();
    if (!app) return nullptr;
    const PTheme& theme = PTheme::global(*app);
    const PRoles roles = PRoles::de(theme);
    const PTextInput& t = f.input.lire();
    const bool focalise = cx.dispatch().est_focalise(t.focus_handle);
    auto cadre_ = cadre::div();
    cadre_->id("p-field");
    if (f.bare) {
      cadre_->style([&](Style& s) {
        s.affichage = cadre::ModeDAffichage::bloc;
        s.largeur = Dimension::pourcent(100);
        s.hauteur_min = Dimension::px(14);
        if (t.read_only) s.opacite = 0.45f;
      });
      cadre_->enfant(text_input_view(f.input));
      return cadre_;
    }
    const float r = t.multi_line ? 14.0f : 100.0f;
    const Hsla teinte = roles.teinte_de_champ.fois_alpha(0.04f);
    cadre_->style([&](Style& s) {
      s.alignement_des_elements = cadre::Alignement::centre;
      s.largeur = Dimension::pourcent(100);
      s.hauteur_min = Dimension::px(30);
      const float v = t.multi_line ? 6.0f : 0.0f, h = t.multi_line ? 12.0f : 14.0f;
      s.remplissage = {Dimension::px(v), Dimension::px(h), Dimension::px(v), Dimension::px(h)};
      s.rayons = {r, r, r, r};
      if (focalise) {
        s.bordures = {1.5f, 1.5f, 1.5f, 1.5f};
        s.couleur_de_bordure = roles.accent.en_rgb();
      } else if (f.tinted) {
        s.fond = teinte.en_rgb();
      }
      if (t.read_only) s.opacite = 0.45f;
      else s.curseur = plateforme::Curseur::texte;
    });
    if (!focalise && !t.read_only) cadre_->survol([c = teinte.en_rgb()](Style& s) { s.fond = c; });
    // A press anywhere in the frame, padding included, focuses the input.
    cadre_->sur_bouton_enfonce([h = t.focus_handle](const plateforme::BoutonEnfonce& b, cadre::Propagation&,
                                                    cadre::ContexteDeFenetre& c) {
      if (b.bouton != plateforme::BoutonSouris::gauche) return;
      c.dispatch().focaliser(h);
      c.demander_image();
    });
    auto sol = cadre::canevas(nullptr, [peinture = PGroundPaint::du_theme(theme), r](const cadre::Bornes& b, std::any&,
                                                                                    cadre::ContexteDeFenetre& c) {
      peinture.paint(PFinish::Plain, b, {r, r, r, r}, c);
    });
    sol->style([](Style& s) {
      s.positionnement = cadre::Positionnement::absolu;
      s.encarts.haut = Dimension::px(0);
      s.encarts.gauche = Dimension::px(0);
      s.largeur = Dimension::pourcent(100);
      s.hauteur = Dimension::pourcent(100);
    });
    cadre_->enfant(std::move(sol));
    auto place = cadre::div();
    place->style([](Style& s) {
      s.affichage = cadre::ModeDAffichage::bloc;
      s.croissance = 1;
      s.retrecissement = 1;
      s.largeur_min = Dimension::px(0);
    });
    place->enfant(text_input_view(f.input));
    cadre_->enfant(std::move(place));
    return cadre_;
  });
}

cadre::ElementBoite PTextField::element() const {
  return cadre::composant([f = *this](cadre::ContexteDeFenetre& cx) -> cadre::ElementBoite {
    cadre::Application* app = cx.application();
    if (!app) return nullptr;
    if (f.input.lire().label.empty())
      app->mettre_a_jour(f.input, [&](PTextInput& t, PTextInputCx&) { t.label = f.label; });
    const PRoles roles = PRoles::de(PTheme::global(*app));
    auto colonne = cadre::div();
    colonne->style([](Style& s) {
      s.direction = cadre::DirectionFlex::colonne;
      s.ecart_lignes = Dimension::px(6);
      s.remplissage.haut = Dimension::px(2);
      s.remplissage.bas = Dimension::px(2);
      s.largeur = Dimension::pourcent(100);
    });
    auto etiquette = cadre::div();
    etiquette->style([&](Style& s) {
      s.texte.famille = "IBM Plex Sans";
      s.texte.taille = Dimension::px(10);
      s.texte.hauteur_de_ligne = 13.0f / 10.0f;
      s.texte.graisse = 600;
      s.texte.couleur = roles.texte_discret.en_rgb();
    });
    etiquette->enfant(cadre::texte(f.label));
    colonne->enfant(std::move(etiquette));
    colonne->enfant(PFieldFrame(f.input).element());
    return colonne;
  });
}

}  // namespace orvath::kit
