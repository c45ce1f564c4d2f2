// The ground: image sizes, its gradient, its per-thread cache, the ground
// element's fade between themes against a driven frame clock, the glass
// depth, and the atlas after many theme switches.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <set>

#include "cadriciel/cadre/elements/animation.hpp"
#include "cadriciel/cadre/elements/canevas.hpp"
#include "cadriciel/plateforme/essai/plateforme_essai.hpp"
#include "kit/correctifs/rendu_gpu/tests/soutien/hors_ecran.hpp"
#include "kit/glass.hpp"
#include "kit/ground.hpp"

namespace orvath::kit {
namespace {

namespace cadre = cadriciel::cadre;
using namespace std::chrono_literals;

TEST(Sol, ClesDAspectEtTaillesDImage) {
  struct Cas {
    float l, h;
    std::uint32_t cle;
    TailleDuSol taille;
  };
  const Cas cas[] = {{1280, 800, 32, {640, 400}}, {800, 1280, 13, {416, 640}}, {5000, 400, 80, {640, 160}},
                     {100, 5000, 4, {128, 640}},  {0, 0, 20, {640, 640}},     {640, 640, 20, {640, 640}}};
  for (const Cas& c : cas) {
    EXPECT_EQ(cle_d_aspect(c.l, c.h), c.cle) << c.l << "×" << c.h;
    EXPECT_EQ(taille_du_sol(c.cle), c.taille) << c.l << "×" << c.h;
  }
}

std::array<int, 3> pixel(const std::vector<std::uint8_t>& o, std::uint32_t l, std::uint32_t x, std::uint32_t y) {
  const std::size_t i = (std::size_t{y} * l + x) * 4;
  return {o[i + 2], o[i + 1], o[i]};
}

TEST(Sol, UnArretEstPlatEtLAngle180VaDuHautEnBas) {
  PGroundPaint p;
  p.ground = sol_clair();
  p.ground.glow_strength = 0;
  p.ground.stops = {Couleur::rgb(0x336699)};
  const auto plat = rendre_le_sol(p, PFinish::Plain, {64, 32});
  for (auto [x, y] : {std::pair{0u, 0u}, {63u, 31u}, {20u, 10u}}) {
    const auto c = pixel(plat, 64, x, y);
    EXPECT_NEAR(c[0], 0x33, 1);
    EXPECT_NEAR(c[2], 0x99, 1);
  }
  p.ground.stops = {Couleur::rgb(0x000000), Couleur::rgb(0xFFFFFF)};
  p.ground.angle = 180;
  const auto vertical = rendre_le_sol(p, PFinish::Plain, {64, 64});
  EXPECT_LE(pixel(vertical, 64, 10, 0)[0], 4);
  EXPECT_GE(pixel(vertical, 64, 10, 63)[0], 251);
  EXPECT_NEAR(pixel(vertical, 64, 0, 32)[0], pixel(vertical, 64, 63, 32)[0], 1);
  // A glow stronger than 1 pushes past its colour; plain keeps that until
  // the bytes clamp it.
  p.ground.stops = {Couleur::rgb(0x808080)};
  p.ground.glow = Couleur::rgb(0xC0C0C0);
  p.ground.glow_center[0] = p.ground.glow_center[1] = 0.5f;
  p.ground.glow_strength = 3;
  EXPECT_EQ(pixel(rendre_le_sol(p, PFinish::Plain, {64, 64}), 64, 32, 32)[0], 255);
}

class SolALEcran : public ::testing::Test {
 protected:
  void SetUp() override {
    auto p = cadriciel::plateforme::essai::PlateformeEssai::creer();
    ASSERT_TRUE(p);
    plateforme_ = std::move(*p);
    app_ = std::make_unique<cadre::Application>(*plateforme_);
    install_theme(*app_);
    cx_.fixer_application(app_.get());
    vider_le_cache_du_sol();
  }
  void TearDown() override { vider_le_cache_du_sol(); }

  void theme(PTheme t) { app_->fixer_global(std::move(t)); }
  // A frame of a 320 × 200 window at that time.
  void image(std::chrono::nanoseconds t, cadre::ElementBoite racine, float l = 320, float h = 200) {
    cx_.fixer_instant(cadriciel::plateforme::Instant{} + t);
    cx_.dessiner(*racine, l, h);
  }
  std::vector<cadre::Image> images() {
    std::vector<cadre::Image> r;
    for (const auto& p : cx_.scene().primitives())
      if (const auto* i = std::get_if<cadre::Image>(&p)) r.push_back(*i);
    return r;
  }
  static std::vector<std::uint8_t> octets_de(const PTheme& t) {
    return rendre_le_sol(PGroundPaint::du_theme(t), PFinish::Plain, taille_du_sol(cle_d_aspect(320, 200)));
  }
  cadre::ElementBoite sol() {
    auto s = std::make_unique<PGround>(cadre::Coins{8, 8, 8, 8});
    s->div().style([](cadre::Style& st) {
      st.largeur = cadre::Dimension::pourcent(100);
      st.hauteur = cadre::Dimension::pourcent(100);
    });
    auto enfant = cadre::div();
    enfant->style([](cadre::Style& st) {
      st.largeur = cadre::Dimension::px(10);
      st.hauteur = cadre::Dimension::px(10);
      st.fond = Couleur::rgb(0x00ff00);
    });
    s->div().enfant(std::move(enfant));
    return s;
  }

  std::unique_ptr<cadriciel::plateforme::essai::PlateformeEssai> plateforme_;
  std::unique_ptr<cadre::Application> app_;
  cadre::CarteDesTouches carte_;
  cadre::ArbreDeDispatch dispatch_{carte_};
  cadre::ContexteDeFenetre cx_{dispatch_};
};

TEST_F(SolALEcran, DeuxElementsPartagentUneImageEtMontrentChacunLeurPart) {
  auto page = cadre::div();
  page->style([](cadre::Style& s) {
    s.largeur = cadre::Dimension::pourcent(100);
    s.hauteur = cadre::Dimension::pourcent(100);
  });
  for (int i = 0; i < 2; ++i) {
    auto toile = cadre::canevas(nullptr, [](const cadre::Bornes& b, std::any&, cadre::ContexteDeFenetre& cx) {
      PGroundPaint::du_theme(PTheme::global(*cx.application())).paint(PFinish::Deep, b, {40, 40, 40, 40}, cx);
    });
    toile->style([](cadre::Style& s) {
      s.largeur = cadre::Dimension::px(100);
      s.hauteur = cadre::Dimension::px(50);
    });
    page->enfant(std::move(toile));
  }
  image(0ms, std::move(page));
  const auto i = images();
  ASSERT_EQ(i.size(), 2u);
  EXPECT_EQ(i[0].image, i[1].image);
  EXPECT_EQ(images_du_sol_en_cache(), 1u);
  // Both lie over the whole window; each shows its own bounds, its radii
  // clamped to half its shorter side.
  EXPECT_EQ(i[0].bornes, (cadre::Bornes{0, 0, 320, 200}));
  EXPECT_EQ(*i[1].decoupe, (cadre::Bornes{100, 0, 100, 50}));
  EXPECT_EQ(i[1].rayons, (cadre::Coins{25, 25, 25, 25}));
}

TEST_F(SolALEcran, QuaranteHuitImagesPuisLeCacheSeVide) {
  auto toile = [](float voile) {
    return cadre::canevas(nullptr, [voile](const cadre::Bornes& b, std::any&, cadre::ContexteDeFenetre& cx) {
      PGroundPaint p = PGroundPaint::du_theme(PTheme::global(*cx.application()));
      p.veil = voile;
      p.paint(PFinish::Plain, b, {}, cx);
    });
  };
  for (int i = 0; i < 48; ++i) image(0ms, toile(static_cast<float>(i) / 100));
  EXPECT_EQ(images_du_sol_en_cache(), 48u);
  image(0ms, toile(0.9f));
  EXPECT_EQ(images_du_sol_en_cache(), 1u);
  // A shape that changes the aspect key is a new image; one within the
  // same step is not.
  image(0ms, toile(0.9f), 321, 200);
  EXPECT_EQ(images_du_sol_en_cache(), 1u);
  image(0ms, toile(0.9f), 200, 320);
  EXPECT_EQ(images_du_sol_en_cache(), 2u);
}

TEST_F(SolALEcran, LePremierAffichageEstEntierPuisLeNouveauSolSEleveSurLAncien) {
  const PTheme clair = PTheme::built_in(false), sombre = PTheme::built_in(true);
  image(0ms, sol());
  ASSERT_EQ(images().size(), 1u);
  EXPECT_EQ(images()[0].opacite, 1.0f);
  EXPECT_EQ(images()[0].rayons, (cadre::Coins{8, 8, 8, 8}));
  // Redrawn with the same theme: nothing moves.
  image(300ms, sol());
  ASSERT_EQ(images().size(), 1u);
  EXPECT_FALSE(cx_.image_demandee());

  theme(sombre);
  image(1000ms, sol());
  // The old ground alone: the new one starts transparent.
  ASSERT_EQ(images().size(), 1u);
  EXPECT_EQ(images()[0].image->octets(), octets_de(clair));
  EXPECT_TRUE(cx_.image_demandee());
  image(1100ms, sol());
  auto i = images();
  ASSERT_EQ(i.size(), 2u);
  EXPECT_EQ(i[0].image->octets(), octets_de(clair));
  EXPECT_EQ(i[1].image->octets(), octets_de(sombre));
  const float t = 1 - std::pow(1 - 100.0f / 450, 3.0f);
  EXPECT_NEAR(i[1].opacite, 1.5f * t, 1e-5);
  // Fully opaque once the eased progress reaches two thirds (≈ 138 ms).
  image(1138ms, sol());
  EXPECT_EQ(images()[1].opacite, 1.0f);
  image(1450ms, sol());
  EXPECT_EQ(images()[1].opacite, 1.0f);
  EXPECT_FALSE(cx_.image_demandee());
  // The content is drawn over both grounds.
  EXPECT_TRUE(std::holds_alternative<cadre::Quadrilatere>(cx_.scene().primitives().back()));
  // A setting the paint does not use does not fade again.
  PTheme calme = sombre;
  calme.reduced_motion = true;
  theme(calme);
  image(2000ms, sol());
  EXPECT_EQ(images()[1].opacite, 1.0f);
  EXPECT_FALSE(cx_.image_demandee());
}

TEST_F(SolALEcran, SousMoinsDAnimationsLeFonduDure120Ms) {
  PTheme clair = PTheme::built_in(false), sombre = PTheme::built_in(true);
  clair.reduced_motion = sombre.reduced_motion = true;
  theme(clair);
  image(0ms, sol());
  theme(sombre);
  image(10ms, sol());
  image(40ms, sol());
  EXPECT_NEAR(images()[1].opacite, cadre::entree_sortie_quadratique(0.25f), 1e-6);
  image(70ms, sol());
  EXPECT_NEAR(images()[1].opacite, 0.5f, 1e-6);
  image(130ms, sol());
  EXPECT_EQ(images()[1].opacite, 1.0f);
  EXPECT_FALSE(cx_.image_demandee());
}

TEST_F(SolALEcran, DeuxChangementsDeSuiteNeDessinentJamaisLePremierSol) {
  const PTheme a = PTheme::built_in(false), b = PTheme::built_in(true);
  PGroundSpec g = sol_clair();
  g.stops = {Couleur::rgb(0x88CCAA), Couleur::rgb(0x2266AA)};
  const PTheme c = PTheme::from_ground(g);
  image(0ms, sol());
  theme(b);
  image(100ms, sol());
  image(150ms, sol());
  theme(c);
  const auto octets_a = octets_de(a);
  for (auto t : {160ms, 200ms, 300ms, 700ms}) {
    image(t, sol());
    for (const auto& i : images()) EXPECT_NE(i.image->octets(), octets_a) << t.count();
  }
  const auto i = images();
  ASSERT_EQ(i.size(), 2u);
  EXPECT_EQ(i[0].image->octets(), octets_de(b));
  EXPECT_EQ(i[1].image->octets(), octets_de(c));
}

TEST_F(SolALEcran, ProfondeurDeVerreUnDeuxPuisZero) {
  std::vector<std::uint32_t> vues;
  auto temoin = [&] {
    return cadre::canevas(
        [&](const cadre::Bornes&, cadre::ContexteDeFenetre& cx) -> std::any {
          vues.push_back(glass_depth(*cx.application()));
          return {};
        },
        [&](const cadre::Bornes&, std::any&, cadre::ContexteDeFenetre& cx) {
          vues.push_back(glass_depth(*cx.application()));
        });
  };
  auto dedans = cadre::div();
  dedans->enfant(temoin());
  dedans->enfant(glass_depth_scope(temoin()));
  auto racine = cadre::div();
  racine->enfant(temoin());
  racine->enfant(glass_depth_scope(std::move(dedans)));
  image(0ms, std::move(racine));
  // Preparation then painting: outside, inside one glass, inside two.
  EXPECT_EQ(vues, (std::vector<std::uint32_t>{0, 1, 2, 0, 1, 2}));
  EXPECT_EQ(glass_depth(*app_), 0u);
}

// The atlas after many theme switches holds what it held after the first
// round: dropped ground images give their tiles back.
class SolEtAtlas : public rendu_gpu::essai::RenduHorsEcran {};

TEST_F(SolEtAtlas, MilleChangementsDeThemeNeLaissentRienDansLAtlas) {
  auto p = cadriciel::plateforme::essai::PlateformeEssai::creer();
  ASSERT_TRUE(p);
  cadre::Application app(**p);
  install_theme(app);
  cadre::CarteDesTouches carte;
  cadre::ArbreDeDispatch dispatch(carte);
  cadre::ContexteDeFenetre cx(dispatch);
  cx.fixer_application(&app);
  vider_le_cache_du_sol();
  std::vector<PTheme> themes{PTheme::built_in(false), PTheme::built_in(true)};
  auto tour = [&](const PTheme& t, bool verre) {
    app.fixer_global(t);
    auto page = ground_backdrop(app);
    if (verre) page = surface(std::move(page), PGlass::panel(), app, 12);
    page->style([](cadre::Style& s) {
      s.largeur = cadre::Dimension::pourcent(100);
      s.hauteur = cadre::Dimension::pourcent(100);
    });
    cx.dessiner(*page, 64, 40);
    (void)traducteur_->traduire(cx.scene(), 1);
  };
  for (const auto& t : themes) tour(t, true);
  const std::size_t tuiles = atlas_->nombre_de_tuiles();
  const std::size_t textures = atlas_->nombre_de_textures(rendu_gpu::TextureKind::Polychrome);
  // A thousand switches between the built-in themes.
  for (int i = 0; i < 1000; ++i) tour(themes[i % 2], true);
  EXPECT_EQ(atlas_->nombre_de_tuiles(), tuiles);
  EXPECT_EQ(atlas_->nombre_de_textures(rendu_gpu::TextureKind::Polychrome), textures);
  // A new ground at every switch: the cache empties every 48 images, and
  // the images it drops give their tiles back.
  for (int i = 0; i < 120; ++i) {
    PGroundSpec g = sol_clair();
    g.stops[0] = Couleur{static_cast<float>(i) / 120.0f, 0.5f, 0.5f, 1};
    tour(PTheme::from_ground(g), false);
    EXPECT_LE(atlas_->nombre_de_tuiles(), tuiles + 48);
  }
  vider_le_cache_du_sol();
  for (const auto& t : themes) tour(t, true);
  EXPECT_EQ(atlas_->nombre_de_tuiles(), tuiles);
  EXPECT_EQ(atlas_->nombre_de_textures(rendu_gpu::TextureKind::Polychrome), textures);
  vider_le_cache_du_sol();
}

}  // namespace
}  // namespace orvath::kit
