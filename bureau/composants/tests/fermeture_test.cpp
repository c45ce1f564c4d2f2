// The closing delay under the test platform's clock: one finish a delay
// after the first close, a reopening cancels, a new close restarts the
// delay, reduced motion shortens it, a dropped view ends it quietly; and
// the frame clocks' ticks.
#include <gtest/gtest.h>

#include <chrono>

#include "bureau/composants/apparition.hpp"
#include "bureau/composants/fermeture.hpp"
#include "cadriciel/plateforme/essai/plateforme_essai.hpp"
#include "kit/theme.hpp"

namespace orvath::composants {
namespace {

using namespace std::chrono_literals;
using cadriciel::cadre::Entite;

struct Panneau {
  Fermeture fermeture;
  bool montre = true;
  int fins = 0;
};

Fermeture& fermeture_de(Panneau& p) { return p.fermeture; }

class DelaiDeFermeture : public ::testing::Test {
 protected:
  void SetUp() override {
    auto p = cadriciel::plateforme::essai::PlateformeEssai::creer();
    ASSERT_TRUE(p);
    plateforme_ = std::move(*p);
    app_ = std::make_unique<Application>(*plateforme_);
    app_->fixer_global(kit::PTheme::built_in(false));
    panneau_ = app_->nouvelle_entite<Panneau>();
  }
  void fermer() {
    app_->mettre_a_jour(*panneau_, [](Panneau& p, ContexteDEntite<Panneau>& cx) {
      fermer_en_douceur<Panneau>(p, cx, fermeture_de, [](Panneau& v, ContexteDEntite<Panneau>&) {
        v.montre = false;
        ++v.fins;
      });
    });
  }
  void rouvrir_le_panneau() {
    app_->mettre_a_jour(*panneau_, [](Panneau& p, ContexteDEntite<Panneau>& cx) {
      rouvrir(p.fermeture);
      p.montre = true;
      cx.notifier();
    });
  }
  const Panneau& etat() const { return panneau_->lire(); }

  std::unique_ptr<cadriciel::plateforme::essai::PlateformeEssai> plateforme_;
  std::unique_ptr<Application> app_;
  std::optional<Entite<Panneau>> panneau_;
};

TEST_F(DelaiDeFermeture, TableDesSequences) {
  // Each step: an action at a time (ms from the start), then what holds.
  enum class A { fermer, rouvrir, rien };
  struct Pas {
    int a_ms;
    A action;
    bool montre;
    bool fermeture;
    int fins;
  };
  struct Cas {
    const char* nom;
    bool reduit;
    std::vector<Pas> pas;
  };
  const Cas cas[] = {
      {"une fermeture", false, {{0, A::fermer, true, true, 0}, {159, A::rien, true, true, 0}, {160, A::rien, false, false, 1}}},
      {"deux demandes, une fin", false,
       {{0, A::fermer, true, true, 0}, {100, A::fermer, true, true, 0}, {160, A::rien, false, false, 1}, {400, A::rien, false, false, 1}}},
      {"rouvert pendant le délai", false,
       {{0, A::fermer, true, true, 0}, {80, A::rouvrir, true, false, 0}, {500, A::rien, true, false, 0}}},
      {"fermer, rouvrir, refermer", false,
       {{0, A::fermer, true, true, 0}, {50, A::rouvrir, true, false, 0}, {100, A::fermer, true, true, 0},
        {160, A::rien, true, true, 0}, {259, A::rien, true, true, 0}, {260, A::rien, false, false, 1}}},
      {"mouvement réduit", true, {{0, A::fermer, true, true, 0}, {119, A::rien, true, true, 0}, {120, A::rien, false, false, 1}}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // A fresh application for each case, dropped before its platform.
    panneau_.reset();
    app_.reset();
    plateforme_.reset();
    SetUp();
    kit::PTheme t = kit::PTheme::built_in(false);
    t.reduced_motion = c.reduit;
    app_->fixer_global(t);
    int maintenant = 0;
    for (const Pas& p : c.pas) {
      plateforme_->avancer(std::chrono::milliseconds(p.a_ms - maintenant));
      maintenant = p.a_ms;
      if (p.action == A::fermer) fermer();
      if (p.action == A::rouvrir) rouvrir_le_panneau();
      SCOPED_TRACE(p.a_ms);
      EXPECT_EQ(etat().montre, p.montre);
      EXPECT_EQ(etat().fermeture.fermeture, p.fermeture);
      EXPECT_EQ(etat().fins, p.fins);
    }
  }
}

TEST_F(DelaiDeFermeture, UnePerimeeNeNotifiePas) {
  int notifications = 0;
  auto abonnement = app_->observer(panneau_->id(), [&](Application&) { ++notifications; });
  fermer();
  rouvrir_le_panneau();
  const int avant = notifications;
  plateforme_->avancer(1s);
  EXPECT_EQ(notifications, avant);
  EXPECT_EQ(etat().fins, 0);
}

TEST_F(DelaiDeFermeture, VueLacheePendantLeDelai) {
  fermer();
  panneau_.reset();
  plateforme_->avancer(1s);  // nothing to finish, nothing thrown
  EXPECT_EQ(plateforme_->boucle().minuteries_en_attente(), 0u);
}

struct Bulle {
  Apparition apparition;
  Fermeture fermeture;
  bool montree = true;
};

TEST_F(DelaiDeFermeture, PanneauQuiSApparaitEtSeFerme) {
  auto bulle = app_->nouvelle_entite<Bulle>();
  plateforme_->deplacer_l_horloge(5s);
  const auto fermer_la_bulle = [&] {
    app_->mettre_a_jour(bulle, [](Bulle& b, ContexteDEntite<Bulle>& cx) {
      fermer_avec_animation<Bulle>(b, cx, b.apparition, [](Bulle& v) -> Fermeture& { return v.fermeture; },
                                   [](Bulle& v, ContexteDEntite<Bulle>&) { v.montree = false; });
    });
  };
  fermer_la_bulle();
  const auto fin = bulle.lire().apparition.fin;
  ASSERT_TRUE(fin);
  plateforme_->avancer(100ms);
  fermer_la_bulle();
  EXPECT_EQ(bulle.lire().apparition.fin, fin) << "the closing instant is recorded once";
  // The pop-in shrinks from that instant while the delay runs, then the
  // panel goes.
  Apparition a = bulle.lire().apparition;
  EXPECT_NEAR(apparition_a(a, *fin + 80ms, false).echelle, 0.6f, 1e-5);
  plateforme_->avancer(60ms);
  EXPECT_FALSE(bulle.lire().montree);
}

struct Vue {
  std::uint64_t generation = 0;
  double temps = 0;
  std::uint32_t images = 0;
  float image = 0;
};

TEST(HorlogesDImages, AvanceTantQueLaGenerationTient) {
  auto p = cadriciel::plateforme::essai::PlateformeEssai::creer();
  ASSERT_TRUE(p);
  Application app(**p);
  auto vue = app.nouvelle_entite<Vue>();
  const auto generation_de = [](const Vue& v) { return v.generation; };
  lancer_horloge_d_images<Vue>(app, vue.faible(), 0, generation_de,
                               [](Vue& v) { pas_d_effet(v.temps, v.images); });
  (*p)->avancer(33ms * 3);
  EXPECT_EQ(vue.lire().images, 3u);
  EXPECT_NEAR(vue.lire().temps, 0.099, 1e-12);
  // A new animation: the old clock stops at its next tick, the new one runs.
  app.mettre_a_jour(vue, [](Vue& v, ContexteDEntite<Vue>&) { v.generation = 1; });
  lancer_horloge_d_images<Vue>(app, vue.faible(), 1, generation_de,
                               [](Vue& v) { pas_d_effet(v.temps, v.images); });
  (*p)->avancer(33ms * 2);
  EXPECT_EQ(vue.lire().images, 5u);
}

TEST(HorlogesDImages, ImagesLottieEnBoucle) {
  struct Cas {
    float image, nombre, attendu;
  };
  const Cas cas[] = {{0, 10, 1}, {9, 10, 0}, {8.5f, 10, 9.5f}, {0, 0, 0}, {0, 0.5f, 0}, {3, 1, 0}};
  for (const Cas& c : cas) EXPECT_FLOAT_EQ(image_lottie_suivante(c.image, c.nombre), c.attendu);
}

}  // namespace
}  // namespace orvath::composants
