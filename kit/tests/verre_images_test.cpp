// Surfaces drawn offscreen on Vulkan, each equal to its committed reference
// image: the six glass kinds on light, dark and vivid grounds, glass nested
// in glass with each edge style, the flat mode, radii larger than the
// surface, and hover amounts below the threshold and beyond 1.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cadriciel/cadre/elements/canevas.hpp"
#include "cadriciel/cadre/elements/div.hpp"
#include "cadriciel/plateforme/essai/plateforme_essai.hpp"
#include "kit/correctifs/rendu_gpu/tests/soutien/hors_ecran.hpp"
#include "kit/glass.hpp"
#include "kit/ground.hpp"
#include "tests/soutien/chemins.hpp"

namespace orvath::kit {
namespace {

namespace cadre = cadriciel::cadre;
using cadre::Dimension;
using cadre::Style;

constexpr std::uint32_t L = 232, H = 112;

PTheme theme_vif() {
  PGroundSpec g;
  g.glow = Couleur::rgb(0x8C7FBA);
  g.glow_center[0] = 0.1f;
  g.glow_center[1] = -0.08f;
  g.glow_radius = 0.8f;
  g.glow_strength = 0.3f;
  g.base = Couleur::rgb(0x1A1A1E);
  g.name = "ambiance";
  g.stops = {Couleur::rgb(0x1E1810), Couleur::rgb(0x5B2A86), Couleur::rgb(0x2B6CB0)};
  g.angle = 135;
  g.tone = PGroundTone::Vivid;
  g.dark = true;
  return PTheme::from_ground(g);
}

// A box of a given size at a given place, absolutely positioned.
std::unique_ptr<cadre::Div> boite(float x, float y, float l, float h) {
  auto d = cadre::div();
  d->style([=](Style& s) {
    s.positionnement = cadre::Positionnement::absolu;
    s.encarts.gauche = Dimension::px(x);
    s.encarts.haut = Dimension::px(y);
    s.largeur = Dimension::px(l);
    s.hauteur = Dimension::px(h);
  });
  return d;
}

class VerreEnImages : public rendu_gpu::essai::RenduHorsEcran {
 protected:
  void SetUp() override {
    RenduHorsEcran::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    auto p = cadriciel::plateforme::essai::PlateformeEssai::creer();
    ASSERT_TRUE(p);
    plateforme_ = std::move(*p);
    app_ = std::make_unique<cadre::Application>(*plateforme_);
    install_theme(*app_);
    cx_.fixer_application(app_.get());
  }
  void TearDown() override {
    vider_le_cache_du_sol();
    RenduHorsEcran::TearDown();
  }

  // The page: the theme's ground, then what `contenu` adds over it.
  void comparer(const PTheme& theme, const std::function<void(cadre::Div&)>& contenu, const std::string& nom) {
    app_->fixer_global(theme);
    auto page = ground_backdrop(*app_);
    page->style([](Style& s) {
      s.largeur = Dimension::pourcent(100);
      s.hauteur = Dimension::pourcent(100);
    });
    contenu(*page);
    cx_.dessiner(*page, L, H);
    EXPECT_EQ(glass_depth(*app_), 0u) << nom;
    auto image = dessiner(cx_.scene(), L, H);
    ASSERT_TRUE(image.has_value());
    EXPECT_TRUE(cadriciel::gpu::essai::egale_reference(
        *image, orvath::essais::racine() + "/kit/tests/references/" + nom + ".png"));
  }

  std::unique_ptr<cadriciel::plateforme::essai::PlateformeEssai> plateforme_;
  std::unique_ptr<cadre::Application> app_;
  cadre::CarteDesTouches carte_;
  cadre::ArbreDeDispatch dispatch_{carte_};
  cadre::ContexteDeFenetre cx_{dispatch_};
};

// The six kinds, in a row of three over two rows.
void six_verres(cadre::Application& app, cadre::Div& page, const PTheme& theme) {
  const PGlass verres[] = {PGlass::panel(), PGlass::lifted(), PGlass::pane(),
                           PGlass::inset(), PGlass::tinted(theme.palette.accent), PGlass::nested()};
  for (int i = 0; i < 6; ++i) {
    const float x = 12 + static_cast<float>(i % 3) * 74, y = 12 + static_cast<float>(i / 3) * 50;
    page.enfant(surface(boite(x, y, 64, 38), verres[i], app, 12));
  }
}

TEST_F(VerreEnImages, SixVerresSurLesSolsClairSombreEtVif) {
  const std::pair<const char*, PTheme> sols[] = {
      {"verre-clair", PTheme::built_in(false)}, {"verre-sombre", PTheme::built_in(true)}, {"verre-vif", theme_vif()}};
  for (const auto& [nom, theme] : sols)
    comparer(theme, [&, t = theme](cadre::Div& page) { six_verres(*app_, page, t); }, nom);
}

TEST_F(VerreEnImages, VerreDansLeVerreAvecChaqueBord) {
  // A panel whose content is in a depth scope: a lifted glass (edge 0), a
  // nested one (edge 1) and a bare panel (edge 2) inside it.
  comparer(PTheme::built_in(false),
           [&](cadre::Div& page) {
             auto dehors = surface(boite(8, 8, 216, 96), PGlass::panel(), *app_, 22);
             auto dedans = cadre::div();
             dedans->style([](Style& s) {
               s.largeur = Dimension::pourcent(100);
               s.hauteur = Dimension::pourcent(100);
             });
             dedans->enfant(surface(boite(14, 20, 56, 40), PGlass::lifted(), *app_, 10));
             dedans->enfant(surface(boite(80, 20, 56, 40), PGlass::nested(), *app_, 10));
             dedans->enfant(surface(boite(146, 20, 56, 40), PGlass::panel(1, true), *app_, 10));
             dehors->enfant(glass_depth_scope(std::move(dedans)));
             page.enfant(std::move(dehors));
           },
           "verre-imbrique");
}

TEST_F(VerreEnImages, ModePlatRayonsBornesEtSurvols) {
  PTheme plat = PTheme::built_in(false);
  plat.flat_mode = true;
  comparer(plat, [&](cadre::Div& page) { six_verres(*app_, page, plat); }, "verre-plat");
  comparer(PTheme::built_in(false),
           [&](cadre::Div& page) {
             // A radius beyond half the shorter side, and a surface 4 px high.
             page.enfant(surface(boite(12, 12, 80, 24), PGlass::lifted(), *app_, 100));
             page.enfant(surface(boite(12, 48, 80, 4), PGlass::panel(), *app_, 10));
             // Hover amounts: none, at the threshold, 1.2 (as 1), for a
             // lifted and a tinted glass.
             const float survols[] = {0, 0.001f, 1.2f};
             for (int i = 0; i < 3; ++i) {
               for (int j = 0; j < 2; ++j) {
                 const PGlass v = j ? PGlass::tinted(PTheme::built_in(false).palette.info) : PGlass::lifted();
                 auto toile = cadre::canevas(nullptr, [v, s = survols[i]](const cadre::Bornes& b, std::any&,
                                                                           cadre::ContexteDeFenetre& cx) {
                   paint_glass(v, b, cx, 8, s);
                 });
                 toile->style([=](Style& st) {
                   st.positionnement = cadre::Positionnement::absolu;
                   st.encarts.gauche = Dimension::px(104 + static_cast<float>(i) * 40);
                   st.encarts.haut = Dimension::px(12 + static_cast<float>(j) * 44);
                   st.largeur = Dimension::px(34);
                   st.hauteur = Dimension::px(36);
                 });
                 page.enfant(std::move(toile));
               }
             }
           },
           "verre-rayons-survols");
}

}  // namespace
}  // namespace orvath::kit
