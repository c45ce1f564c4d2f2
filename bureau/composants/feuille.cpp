#include "bureau/composants/feuille.hpp"

#include <chrono>

#include "bureau/composants/sol/fond.hpp"
#include "cadriciel/cadre/elements/animation.hpp"
#include "cadriciel/cadre/elements/composant.hpp"
#include "cadriciel/cadre/elements/identifiant.hpp"
#include "cadriciel/cadre/elements/superposition.hpp"
#include "kit/glass.hpp"
#include "kit/theme.hpp"
#include "kit/timing.hpp"

namespace orvath::composants {

namespace cadre = cadriciel::cadre;
using cadre::Dimension;
using cadre::Style;

std::unique_ptr<cadre::Div> Carte::element() && {
  for (auto& e : enfants) boite->enfant(std::move(e));
  return std::move(boite);
}

cadre::ElementBoite Feuille::element() && {
  // The builder runs once a frame: it takes the parts the value holds.
  auto parts = std::make_shared<Feuille>(std::move(*this));
  auto voile = cadre::composant([parts](cadre::ContexteDeFenetre& cx) -> cadre::ElementBoite {
    Feuille& f = *parts;
    cadre::Application& app = *cx.application();
    const kit::PTheme& theme = kit::PTheme::global(app);
    auto focus = cx.etat<std::optional<cadre::IdFocus>>(cadre::id_enfant(f.id, "focus"));
    if (!*focus) {
      // A sheet takes the keyboard focus when it opens.
      *focus = cx.dispatch().nouvelle_poignee();
      cx.dispatch().focaliser(**focus);
    }

    auto corps = cadre::div();
    corps->style([](Style& s) {
      s.direction = cadre::DirectionFlex::colonne;
      s.croissance = 1;
      s.retrecissement = 1;
      s.hauteur_min = Dimension::px(0);
      s.debordement = cadre::Debordement::defilement;
      s.remplissage = {Dimension::px(0), Dimension::px(24), Dimension::px(24), Dimension::px(24)};
    });
    corps->id(cadre::id_enfant(f.id, "contenu"));
    for (auto& e : f.contenu) corps->enfant(std::move(e));

    auto panneau = kit::surface(cadre::div(), kit::PGlass::panel(), app, 22);
    const auto fermer = f.sur_fermeture;
    panneau->id(cadre::id_enfant(f.id, "panneau")).style([&](Style& s) {
      s.direction = cadre::DirectionFlex::colonne;
      s.largeur = Dimension::px(f.largeur);
      s.hauteur_max = Dimension::pourcent(100);
      s.texte.couleur = theme.palette.text.en_rgb();
    });
    panneau->accessible({.role = cadre::RoleAccessible::groupe, .nom = "Feuille"});
    panneau->focalisable(**focus);
    panneau->sur_touche([fermer, app = &app, dispatch = &cx.dispatch(), poignee = **focus](
                            const cadre::Frappe& k, cadre::Phase phase, cadre::Propagation& p) {
      if (phase != cadre::Phase::remontee) return;
      if (k.touche == "escape") {
        if (fermer) fermer(*app);
        p.arreter();
      } else if (k.touche == "tab" && !k.modificateurs.ctrl && !k.modificateurs.alt && !k.modificateurs.logo) {
        // Tab goes round the sheet's own stops, never to the window below.
        const std::size_t arrets = dispatch->ordre_de_tabulation().size();
        bool dedans = false;
        for (std::size_t i = 0; i < arrets && !dedans; ++i) {
          dispatch->tabuler(k.modificateurs.maj);
          dedans = dispatch->focus() != poignee && dispatch->contient_le_focus(poignee);
        }
        if (!dedans) dispatch->focaliser_au_clavier(poignee);
        p.arreter();
      }
    });
    // A press on the panel is the panel's: it never reaches the veil.
    panneau->sur_bouton_enfonce(
        [](const cadriciel::plateforme::BoutonEnfonce&, cadre::Propagation& p, cadre::ContexteDeFenetre&) { p.arreter(); });
    panneau->enfant(std::move(f.en_tete).element());
    panneau->enfant(std::move(corps));

    const bool reduit = theme.reduced_motion;
    cadre::ElementBoite anime;
    if (f.fermeture) {
      anime = cadre::anime({cadre::id_enfant(f.id, "sortie"), 0},
                           kit::animation_timing(kit::PMotion::eased(std::chrono::milliseconds(250)), reduit, false),
                           std::move(panneau), [](std::size_t, float t) {
                             return cadre::EffetDAnimation{.opacite = std::clamp(1 - t, 0.0f, 1.0f),
                                                           .decalage_y = 10 * t};
                           });
    } else {
      kit::PMotion m = kit::PMotion::springy({273.40f, 29.76f, 1.0f});
      m.duration = std::chrono::milliseconds(250);
      m.offset_y = 18;
      m.fade = true;
      anime = kit::animer_l_apparition(std::move(panneau), {cadre::id_enfant(f.id, "entree"), 0}, m, app);
    }
    // The panel between 40 px of padding at top and bottom.
    auto place = cadre::div();
    place->style([](Style& s) {
      s.hauteur = Dimension::pourcent(100);
      s.direction = cadre::DirectionFlex::colonne;
      s.justification = cadre::Justification::centre;
      s.alignement_des_elements = cadre::Alignement::centre;
      s.remplissage.haut = Dimension::px(40);
      s.remplissage.bas = Dimension::px(40);
    });
    place->enfant(std::move(anime));

    auto boite = cadre::div();
    // The veil takes every press; only an open sheet is dismissed by it.
    const bool fermeture = f.fermeture;
    boite->sur_bouton_enfonce([fermer, fermeture, app = &app](const cadriciel::plateforme::BoutonEnfonce&,
                                                             cadre::Propagation& p, cadre::ContexteDeFenetre&) {
      p.arreter();
      if (!fermeture && fermer) fermer(*app);
    });
    return fond_de_fenetre(cadre::id_enfant(f.id, "voile"), std::move(place), f.fermeture, cx, std::move(boite));
  });
  return cadre::superposer(std::move(voile), cadre::Ancrage{.point = cadre::Point2{0, 0}, .marge = 0}, 2);
}

}  // namespace orvath::composants
