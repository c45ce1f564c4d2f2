// The embedded animation cache: one parse a file, remembered failures,
// shape layers only.
#include <gtest/gtest.h>

#include <map>

#include "bureau/hote/animation_embarquee.hpp"

namespace orvath::bureau {
namespace {

struct Paquet {
  std::map<std::string, std::string, std::less<>> fichiers;
  std::map<std::string, int, std::less<>> lectures;
  CacheDAnimations::Paquet lecteur() {
    return [this](std::string_view chemin) -> std::optional<std::string_view> {
      ++lectures[std::string(chemin)];
      auto it = fichiers.find(chemin);
      if (it == fichiers.end()) return std::nullopt;
      return std::string_view(it->second);
    };
  }
};

TEST(AnimationEmbarquee, UneLectureParFichier) {
  Paquet p;
  p.fichiers["decorations/ciel.json"] =
      R"({"w":512,"h":256.5,"op":90,"layers":[{"ty":4,"ip":0,"op":90,"st":0,"ks":{},"shapes":[1,{"ty":"el"}]},)"
      R"({"ty":0,"ip":1},{"ty":4.0,"ip":2},{"ty":4,"ip":2}]})";
  CacheDAnimations cache(p.lecteur());
  auto a = cache.animation_embarquee("decorations", "ciel");
  ASSERT_TRUE(a);
  EXPECT_EQ(a, cache.animation_embarquee("decorations", "ciel"));
  EXPECT_EQ(p.lectures["decorations/ciel.json"], 1);
  ASSERT_EQ(a->calques.size(), 2u);
  EXPECT_EQ(a->calques[1].entree, 2.0f);
  EXPECT_EQ(a->calques[0].formes.size(), 1u);
  EXPECT_EQ(a->largeur, 512.0f);
  EXPECT_EQ(a->hauteur, 256.5f);
  EXPECT_EQ(a->derniere_image, 90.0f);

  EXPECT_FALSE(cache.animation_embarquee("plaques", "absente"));
  EXPECT_FALSE(cache.animation_embarquee("plaques", "absente"));
  EXPECT_EQ(p.lectures["plaques/absente.json"], 1);
}

TEST(AnimationEmbarquee, FichiersRefusesOuPartiels) {
  struct Cas {
    const char* json;
    bool lu;
  };
  const Cas cas[] = {
      {R"({"w":1,"h":1,"layers":[{"ty":1}]})", true},
      {R"({"w":1,"h":1,"layers":[]})", true},
      {R"({"w":"1","h":1,"layers":[]})", false},
      {R"({"w":1,"layers":[]})", false},
      {R"({"w":1,"h":1,"layers":{}})", false},
      {R"([{"w":1}])", false},
      {R"({"w":1,"h":1,"layers":[])", false},
  };
  for (const auto& c : cas) {
    auto a = lire_animation_lottie(c.json);
    EXPECT_EQ(a != nullptr, c.lu) << c.json;
    if (a) {
      EXPECT_TRUE(a->calques.empty());
      EXPECT_EQ(a->derniere_image, 0.0f);
    }
  }
}

}  // namespace
}  // namespace orvath::bureau
