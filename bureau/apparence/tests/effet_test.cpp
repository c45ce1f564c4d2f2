// Particle effects: the definition file read with its defaults and caps,
// every embedded effect with its images, and seeded spawns.
#include <gtest/gtest.h>

#include <cmath>

#include <fmt/format.h>

#include "bureau/apparence/effet/definition.hpp"
#include "bureau/apparence/effet/naissance.hpp"
#include "bureau/hote/animation_embarquee.hpp"

namespace orvath::apparence::effet {
namespace {

DefinitionDEffet definition(std::string_view json) {
  auto v = donnees::lire_json_general(json);
  EXPECT_TRUE(v) << json;
  auto d = lire_definition_d_effet(*v);
  EXPECT_TRUE(d) << json;
  return *d;
}

TEST(DefinitionDEffet, LectureEtDefauts) {
  const std::pair<const char*, std::uint64_t> maxima[] = {
      {R"({"max":200})", 60}, {R"({"max":10})", 10}, {R"({"max":10.5})", 60}, {R"({"max":-3})", 60}, {R"({})", 60}};
  for (const auto& [json, attendu] : maxima) EXPECT_EQ(definition(json).max, attendu) << json;
  const auto d = definition(R"({"duree":4,"emetteurs":[{"image":"a"},{"image":3},{"zone":"bas"},7,
      {"image":"b","vie":[2.6,3.4],"vitesse":3,"taille":[3],"toupie":[],"croissance":[0.7],
       "rafales":{"toutes":1.6},"opacite":["x"],"orienter":1,"melange":"addition","decalage":[4]},
      {"image":"c","croissance":[1.1,0.45],"rafales":{"toutes":1.6,"nombre":8,"debut":0.6},"vie":["x",2,5],
       "salve":2.0,"orienter":true,"opacite":[0,1,0]}]})");
  EXPECT_EQ(d.duree, 4);
  EXPECT_EQ(d.cadence, 30);
  ASSERT_EQ(d.emetteurs.size(), 3u);
  const auto& a = d.emetteurs[0];
  EXPECT_EQ(a.image, "a");
  EXPECT_EQ(a.direction, -90);
  EXPECT_EQ(a.frequence, 0.6);
  EXPECT_EQ(a.opacite, std::vector<double>{1});
  EXPECT_TRUE(a.vie.absente());
  const auto& b = d.emetteurs[1];
  EXPECT_TRUE(b.vie.paire());
  EXPECT_EQ(*b.vie.haut, 3.4);
  EXPECT_FALSE(b.vitesse.paire());
  EXPECT_EQ(*b.vitesse.bas, 3);
  EXPECT_EQ(*b.taille.bas, 3);
  EXPECT_EQ(*b.toupie.bas, 0);        // an empty array is the value 0
  EXPECT_FALSE(b.croissance);         // a single value is not a growth
  EXPECT_FALSE(b.rafales);            // bursts need "nombre"
  EXPECT_EQ(b.opacite, std::vector<double>{1});
  EXPECT_FALSE(b.orienter);
  EXPECT_TRUE(b.addition);
  EXPECT_EQ(b.decalage_x, 4);
  const auto& c = d.emetteurs[2];
  EXPECT_EQ(c.croissance, (std::pair{1.1, 0.45}));
  EXPECT_EQ(c.rafales->debut, 0.6);
  EXPECT_EQ(c.rafales->nombre, 8u);
  EXPECT_EQ(*c.vie.bas, 2);
  EXPECT_EQ(*c.vie.haut, 5);
  EXPECT_EQ(c.salve, 0u);
  EXPECT_TRUE(c.orienter);
  EXPECT_EQ(c.opacite, (std::vector<double>{0, 1, 0}));
  EXPECT_FALSE(lire_definition_d_effet(donnees::ValeurRequete::tableau({})));
}

TEST(DefinitionDEffet, TailleDesImages) {
  const auto d = definition(R"({"emetteurs":[{"image":"a","taille":[0.5,2],"croissance":[1.1,0.45]},
      {"image":"a","taille":1,"pulsation":1.5},{"image":"b"},{"image":"c","taille":20}]})");
  EXPECT_NEAR(taille_d_image(d, "a"), 2.5 * 24 * 2 * 1.1 * 1.08, 1e-9);
  EXPECT_EQ(taille_d_image(d, "b"), 60);
  EXPECT_EQ(taille_d_image(d, "c"), 640);
}

TEST(DefinitionDEffet, EffetsEmbarques) {
  const char* noms[] = {"aurore", "billets", "braise", "cosmos", "embruns", "encre", "feuilles",
                        "feux", "holographique", "lanternes", "lucioles", "neige", "orage", "papillons",
                        "petales", "pixels", "plancton", "poussiere-d-or", "prismes", "rouages", "sable"};
  std::size_t images = 0;
  for (const char* nom : noms) {
    const auto d = charger_effet(nom);
    ASSERT_TRUE(d) << nom;
    EXPECT_EQ(d, charger_effet(nom));
    EXPECT_EQ(d->duree, 6);
    EXPECT_EQ(d->cadence, 30);
    EXPECT_GE(d->max, 40u);
    EXPECT_LE(d->max, 60u);
    EXPECT_FALSE(d->emetteurs.empty());
    for (const auto& e : d->emetteurs) {
      const auto it = d->images.find(e.image);
      ASSERT_NE(it, d->images.end()) << e.image;
      const double cote = std::max(it->second.pixels.largeur, it->second.pixels.hauteur);
      EXPECT_NEAR(cote, taille_d_image(*d, e.image), 1) << e.image;
    }
    images += d->images.size();
  }
  EXPECT_EQ(images, 93u);
  EXPECT_FALSE(charger_effet("absent"));
}

std::shared_ptr<const DefinitionDEffet> partagee(std::string_view json) {
  return std::make_shared<const DefinitionDEffet>(definition(json));
}

TEST(NaissanceDesParticules, ZonesTiragesEtPlafond) {
  // Fixed quantities: four draws per particle with a two-draw zone.
  auto fixe = partagee(R"({"max":40,"emetteurs":[{"image":"a","zone":"haut","vitesse":2,"vie":3,"taille":1,
      "rotation":10,"toupie":5,"direction":270,"dispersion":0}]})");
  SimulationDEffet s{.definition = fixe, .largeur = 10, .hauteur = 6, .alea = 42};
  std::uint64_t attendu = 42;
  faire_naitre(s, 0, std::nullopt);
  for (int k = 0; k < 4; ++k) tirer(attendu);
  EXPECT_EQ(s.alea, attendu);
  const auto& p = s.particules[0];
  EXPECT_NEAR(p.vx, 0, 1e-12);
  EXPECT_NEAR(p.vy, -2, 1e-12);
  EXPECT_EQ(p.taille, 24);
  EXPECT_EQ(p.angle, 10);
  EXPECT_EQ(p.age, 0);
  // A full simulation leaves the random state alone.
  s.particules.resize(40);
  const auto avant = s.alea;
  faire_naitre(s, 0, std::nullopt);
  EXPECT_EQ(s.particules.size(), 40u);
  EXPECT_EQ(s.alea, avant);

  // Draws per zone, ranges and the absent rotation: one draw each.
  struct Cas {
    const char* zone;
    int tirages;
  };
  for (const auto& c : {Cas{"bas", 1 + 1 + 2 + 1 + 1}, Cas{"gauche", 6}, Cas{"droite", 6}, Cas{"centre", 7},
                        Cas{"partout", 7}, Cas{"haut", 7}}) {
    auto d = partagee(fmt::format(R"({{"emetteurs":[{{"image":"a","zone":"{}","vitesse":[1,2],"vie":[2,3]}}]}})", c.zone));
    SimulationDEffet t{.definition = d, .largeur = 10, .hauteur = 6, .centre_x = 56, .centre_y = 116, .alea = 7};
    std::uint64_t e = 7;
    for (int n = 0; n < 20; ++n) {
      faire_naitre(t, 0, std::nullopt);
      for (int k = 0; k < c.tirages; ++k) tirer(e);
      ASSERT_EQ(t.alea, e) << c.zone;
      const auto& q = t.particules.back();
      if (std::string_view(c.zone) == "bas") {
        EXPECT_EQ(q.y, 14);
        EXPECT_GE(q.x, 0);
        EXPECT_LT(q.x, 10);
      }
      if (std::string_view(c.zone) == "centre") {
        EXPECT_LE(std::fabs(q.x - 56), 10);
        EXPECT_LE(std::fabs(q.y - 116), 10);
      }
      EXPECT_GE(q.vie, 2);
      EXPECT_LT(q.vie, 3);
    }
  }
  // A given position replaces the zone's, which is still drawn.
  SimulationDEffet u{.definition = fixe, .largeur = 10, .hauteur = 6, .alea = 42};
  faire_naitre(u, 0, std::pair{3.0, 4.0});
  EXPECT_EQ(u.alea, attendu);
  EXPECT_EQ(u.particules[0].x, 3);
  EXPECT_EQ(u.particules[0].y, 4);
}

TEST(NaissanceDesParticules, MemeGraineMemesParticules) {
  const auto d = charger_effet("feux");
  ASSERT_TRUE(d);
  auto simuler = [&](std::uint64_t graine) {
    SimulationDEffet s{.definition = d, .largeur = 112, .hauteur = 180, .centre_x = 56, .centre_y = 116, .alea = graine};
    for (std::size_t i = 0; i < d->emetteurs.size(); ++i) {
      for (std::uint64_t k = 0; k < d->emetteurs[i].salve; ++k) faire_naitre(s, i, std::nullopt);
    }
    return s.particules;
  };
  const auto a = simuler(1234), b = simuler(1234), c = simuler(1235);
  ASSERT_EQ(a.size(), b.size());
  ASSERT_FALSE(a.empty());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].x, b[i].x);
    EXPECT_EQ(a[i].vy, b[i].vy);
    EXPECT_EQ(a[i].phase, b[i].phase);
    EXPECT_EQ(a[i].emetteur, b[i].emetteur);
  }
  EXPECT_NE(a[0].x, c[0].x);
}

}  // namespace
}  // namespace orvath::apparence::effet
