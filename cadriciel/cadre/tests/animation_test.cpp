// Springs against their textbook closed forms, their settle time, timed
// animations keyed by (name, integer) played against the frame's time that
// the test drives, and the element that wraps a child's phases.

#include "cadriciel/cadre/elements/animation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cadriciel/cadre/elements/canevas.hpp"
#include "cadriciel/cadre/elements/div.hpp"
#include "cadriciel/cadre/elements/enveloppe.hpp"
#include "systeme_de_texte_d_essai.hpp"

namespace orvath::cadriciel::cadre {
namespace {

using namespace std::chrono_literals;

// From rest at 0 toward 1, in the forms the textbooks give.
double sous_amorti(double k, double c, double m, double t) {
  const double w = std::sqrt(k / m), z = c / (2 * std::sqrt(k * m)), wd = w * std::sqrt(1 - z * z);
  const double phi = std::atan2(z, std::sqrt(1 - z * z));
  return 1 - std::exp(-z * w * t) / std::sqrt(1 - z * z) * std::cos(wd * t - phi);
}
double critique(double k, double m, double t) {
  const double w = std::sqrt(k / m);
  return 1 - (1 + w * t) * std::exp(-w * t);
}
double sur_amorti(double k, double c, double m, double t) {
  const double w = std::sqrt(k / m), z = c / (2 * std::sqrt(k * m)), s = std::sqrt(z * z - 1);
  const double r1 = -w * (z - s), r2 = -w * (z + s);
  return 1 + (r2 * std::exp(r1 * t) - r1 * std::exp(r2 * t)) / (r1 - r2);
}

TEST(Ressorts, LesTroisRegimesSuiventLeurFormeFermee) {
  const Ressort bond = Ressort::bond();  // damping fraction 0.7
  const Ressort crit{400, 40, 1};
  const Ressort lourd{100, 50, 1};
  // The spring keeps 32-bit parameters.
  const double k = bond.raideur, c = bond.amortissement;
  for (double t = 0; t < 1.5; t += 0.0125) {
    EXPECT_NEAR(bond.a_l_instant(t).position, sous_amorti(k, c, 1, t), 1e-12) << t;
    EXPECT_NEAR(crit.a_l_instant(t).position, critique(400, 1, t), 1e-12) << t;
    EXPECT_NEAR(lourd.a_l_instant(t).position, sur_amorti(100, 50, 1, t), 1e-12) << t;
  }
  // The standard spring's response is 0.28 s, critically damped.
  EXPECT_NEAR(Ressort::standard().taux_d_amortissement(), 1.0, 1e-5);
  EXPECT_NEAR(2 * M_PI / Ressort::standard().pulsation(), 0.28, 1e-4);
}

TEST(Ressorts, LaDureeDeStabilisationEstLaPremiereOuLEnveloppeTient) {
  for (const Ressort r : {Ressort::standard(), Ressort::bond(), Ressort{100, 50, 1}, Ressort{300, 5, 2}}) {
    const double t = std::chrono::duration<double>(r.duree_de_stabilisation()).count();
    const double w = r.pulsation(), z = r.taux_d_amortissement();
    auto tient = [&](double s) {
      if (z < 1 - 1e-6) return std::exp(-z * w * s) / std::sqrt(1 - z * z) <= 0.002;
      const auto e = r.a_l_instant(s);
      return std::fabs(e.position - 1) <= 0.002 && std::fabs(e.vitesse) <= 0.002 * w;
    };
    EXPECT_TRUE(tient(t * (1 + 1e-6)));
    EXPECT_FALSE(tient(t * 0.99));
  }
}

TEST(Courbes, ValeursRemarquables) {
  EXPECT_EQ(sortie_cubique(-1), 0);
  EXPECT_EQ(sortie_cubique(0.5f), 0.875f);
  EXPECT_EQ(sortie_cubique(2), 1);
  EXPECT_EQ(entree_sortie_quadratique(0.5f), 0.5f);
  EXPECT_EQ(entree_sortie_quadratique(0.25f), 0.125f);
  const std::vector<EtapeDAnimation> etapes{{50ms, lineaire}, {100ms, sortie_cubique}};
  EXPECT_EQ(avancement(etapes, 25ms).etape, 0u);
  EXPECT_FLOAT_EQ(avancement(etapes, 25ms).valeur, 0.5f);
  EXPECT_EQ(avancement(etapes, 100ms).etape, 1u);
  EXPECT_FLOAT_EQ(avancement(etapes, 100ms).valeur, 0.875f);
  const auto fin = avancement(etapes, 1s);
  EXPECT_TRUE(fin.fini);
  EXPECT_EQ(fin.valeur, 1);
}

class FrameDEssai : public ::testing::Test {
 protected:
  CarteDesTouches carte_;
  ArbreDeDispatch dispatch_{carte_};
  essai::SystemeDeTexteDEssai texte_;
  ContexteDeFenetre cx_{dispatch_, &texte_};
  plateforme::Instant zero_{};

  void dessiner(std::chrono::nanoseconds t, ElementBoite racine) {
    cx_.fixer_instant(zero_ + t);
    cx_.dessiner(*racine, 200, 100);
  }
  // The painted square's opacity; 0 when it is not painted at all.
  float opacite() {
    for (const auto& p : cx_.scene().primitives())
      if (const auto* q = std::get_if<Quadrilatere>(&p)) return q->fond.a;
    return 0;
  }
};

ElementBoite carre() {
  auto d = div();
  d->style([](Style& s) {
    s.largeur = Dimension::px(10);
    s.hauteur = Dimension::px(10);
    s.fond = Couleur::rgb(0xff0000);
  });
  return d;
}

TEST_F(FrameDEssai, UneAnimationCleeSeJoueUneFoisEtRejoueAvecUnNouvelEntier) {
  auto vue = [&](std::uint64_t n) {
    return anime({"fondu", n}, {{100ms, lineaire}}, carre(), [](std::size_t, float t) {
      return EffetDAnimation{t, 0, (1 - t) * 20};
    });
  };
  dessiner(0ms, vue(1));
  EXPECT_FLOAT_EQ(opacite(), 0);
  EXPECT_TRUE(cx_.image_demandee());
  dessiner(40ms, vue(1));
  EXPECT_FLOAT_EQ(opacite(), 0.4f);
  dessiner(100ms, vue(1));
  EXPECT_FLOAT_EQ(opacite(), 1);
  EXPECT_FALSE(cx_.image_demandee());
  dessiner(500ms, vue(1));
  EXPECT_FLOAT_EQ(opacite(), 1);
  // A new integer is a new animation, started at its first frame.
  dessiner(600ms, vue(2));
  EXPECT_FLOAT_EQ(opacite(), 0);
  dessiner(650ms, vue(2));
  EXPECT_FLOAT_EQ(opacite(), 0.5f);
  // The offset moves the child while it plays.
  const auto& q = std::get<Quadrilatere>(cx_.scene().primitives()[0]);
  EXPECT_FLOAT_EQ(q.bornes.y, 10);
}

TEST_F(FrameDEssai, UnRessortSuitSaCibleDepuisOuIlEst) {
  float valeur = 0, cible = 0;
  const Ressort r = Ressort::bond();
  auto vue = [&] {
    return canevas([&](const Bornes&, ContexteDeFenetre& cx) -> std::any {
      valeur = suivre_avec_ressort(cx, "p-ressort", cible, r);
      return {};
    }, nullptr);
  };
  dessiner(0ms, vue());
  EXPECT_EQ(valeur, 0);
  cible = 1;
  dessiner(10ms, vue());  // the motion starts here
  EXPECT_EQ(valeur, 0);
  // Frames at uneven times follow the closed form from the start.
  for (auto t : {13ms, 27ms, 61ms, 62ms, 140ms}) {
    dessiner(t, vue());
    EXPECT_NEAR(valeur, sous_amorti(r.raideur, r.amortissement, 1, std::chrono::duration<double>(t - 10ms).count()),
                1e-6)
        << t.count();
    EXPECT_TRUE(cx_.image_demandee());
  }
  // Retargeted mid-way, it leaves from where it is with its speed.
  const auto avant = r.a_l_instant(0.130);
  cible = 0;
  dessiner(140ms, vue());
  dessiner(200ms, vue());
  EXPECT_NEAR(valeur, r.a_l_instant(0.060, avant.position, avant.vitesse, 0).position, 1e-6);
  // At rest, exactly on target, and no more frames asked.
  dessiner(5s, vue());
  EXPECT_EQ(valeur, 0);
  EXPECT_FALSE(cx_.image_demandee());
}

TEST_F(FrameDEssai, LEnveloppeEntoureChaquePhaseDeSonEnfant) {
  std::vector<std::string> journal;
  auto vue = [&] {
    return envelopper(
        canevas([&](const Bornes&, ContexteDeFenetre&) -> std::any {
          journal.push_back("préparation");
          return {};
        },
                [&](const Bornes&, std::any&, ContexteDeFenetre&) { journal.push_back("peinture"); }),
        [&](PhaseDElement p, ContexteDeFenetre&) { journal.push_back("avant " + std::to_string(int(p))); },
        [&](PhaseDElement p, ContexteDeFenetre&) { journal.push_back("après " + std::to_string(int(p))); });
  };
  dessiner(0ms, vue());
  EXPECT_EQ(journal, (std::vector<std::string>{"avant 0", "après 0", "avant 1", "préparation", "après 1", "avant 2",
                                               "peinture", "après 2"}));
}

}  // namespace
}  // namespace orvath::cadriciel::cadre
