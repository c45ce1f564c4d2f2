#include "bureau/composants/sol/fond.hpp"

#include <algorithm>
#include <chrono>
#include <variant>

#include "cadriciel/cadre/elements/canevas.hpp"
#include "kit/ground.hpp"
#include "kit/theme.hpp"
#include "kit/timing.hpp"

namespace orvath::composants {

namespace cadre = cadriciel::cadre;
using cadre::Dimension;
using cadre::Style;

cadre::Coins rayons_du_voile(const std::optional<cadriciel::plateforme::Tuilage>& t) {
  if (!t) return {};
  const auto r = [](bool a, bool b) { return a || b ? 0.0f : 10.0f; };
  return {r(t->haut, t->gauche), r(t->haut, t->droite), r(t->bas, t->droite), r(t->bas, t->gauche)};
}

std::optional<cadriciel::plateforme::Tuilage> tuilage_de(cadre::ContexteDeFenetre& cx) {
  if (cx.fenetre() == nullptr) return std::nullopt;
  const auto d = cx.fenetre()->decorations();
  if (const auto* client = std::get_if<cadriciel::plateforme::DecorationsClient>(&d)) return client->tuilage;
  return std::nullopt;
}

float fondu(float a, float b, float t) {
  const float u = std::clamp(t, 0.0f, 1.0f);
  const float e = 1 - (1 - u) * (1 - u) * (1 - u);
  return a + (b - a) * e;
}

cadre::Animateur animateur_de_fondu(float a, float b) {
  return [a, b](std::size_t, float t) { return cadre::EffetDAnimation{.opacite = fondu(a, b, t)}; };
}

std::unique_ptr<cadre::Div> fond_de_fenetre(const std::string& id, cadre::ElementBoite contenu, bool fermeture,
                                            cadre::ContexteDeFenetre& cx, std::unique_ptr<cadre::Div> boite) {
  cadre::Application& app = *cx.application();
  const kit::PTheme& theme = kit::PTheme::global(app);
  const cadre::Coins rayons = rayons_du_voile(tuilage_de(cx));
  const bool sombre = theme.dark;
  const auto calque = [] {
    auto c = cadre::div();
    c->style([](Style& s) {
      s.positionnement = cadre::Positionnement::absolu;
      s.encarts = {Dimension::px(0), Dimension::px(0), Dimension::px(0), Dimension::px(0)};
      s.largeur = Dimension::pourcent(100);
      s.hauteur = Dimension::pourcent(100);
    });
    return c;
  };
  // The ground, its corners each at most half the window's smaller side.
  auto sol = calque();
  auto peinture = cadre::canevas(
      [](const cadre::Bornes&, cadre::ContexteDeFenetre&) -> std::any { return {}; },
      [rayons, sombre, paint = kit::PGroundPaint::du_theme(theme)](const cadre::Bornes& b, std::any&,
                                                                   cadre::ContexteDeFenetre& c) {
        const float m = std::min(b.largeur, b.hauteur) / 2;
        const cadre::Coins r{std::min(rayons.haut_gauche, m), std::min(rayons.haut_droite, m),
                             std::min(rayons.bas_droite, m), std::min(rayons.bas_gauche, m)};
        c.pousser_opacite(sombre ? 0.88f : 0.86f);
        paint.paint(kit::PFinish::Plain, b, r, c);
        c.retirer_opacite();
      });
  peinture->style([](Style& s) {
    s.largeur = Dimension::pourcent(100);
    s.hauteur = Dimension::pourcent(100);
  });
  sol->enfant(std::move(peinture));
  auto noir = calque();
  noir->style([&](Style& s) {
    s.fond = cadre::Couleur{0, 0, 0, sombre ? 0.3f : 0.12f};
    s.rayons = rayons;
  });
  auto couches = calque();
  couches->enfant(std::move(sol)).enfant(std::move(noir));

  const bool reduit = theme.reduced_motion;
  cadre::ElementBoite anime_;
  if (fermeture) {
    anime_ = cadre::anime({id + "/sortie", 0}, kit::animation_timing(kit::PMotion::eased(std::chrono::milliseconds(150)), reduit, false),
                          std::move(couches), [](std::size_t, float t) {
                            return cadre::EffetDAnimation{.opacite = std::clamp(1 - t, 0.0f, 1.0f)};
                          });
  } else {
    kit::PMotion m = kit::PMotion::springy({273.40f, 29.76f, 1.0f});
    m.duration = std::chrono::milliseconds(250);
    m.fade = true;
    anime_ = kit::animer_l_apparition(std::move(couches), {id + "/entree", 0}, m, app);
  }
  auto enveloppe = calque();
  enveloppe->enfant(std::move(anime_));

  if (!boite) boite = cadre::div();
  boite->id(id).style([&](Style& s) {
    s.largeur = Dimension::px(cx.largeur());
    s.hauteur = Dimension::px(cx.hauteur());
    s.justification = cadre::Justification::centre;
    s.alignement_des_elements = cadre::Alignement::centre;
  });
  boite->occulter();
  boite->enfant_au_debut(std::move(enveloppe));
  boite->enfant(std::move(contenu));
  return boite;
}

}  // namespace orvath::composants
