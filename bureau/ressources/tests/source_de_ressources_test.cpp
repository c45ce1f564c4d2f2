// The program's embedded assets: the tables, the lookup rules, the listing
// order, and every picture and icon readable.

#include "bureau/ressources/source_de_ressources.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cadriciel/cadre/elements/illustration.hpp"
#include "kit/icones.hpp"

namespace orvath::bureau {
namespace {

std::vector<std::string> textes(const std::vector<std::shared_ptr<const std::string>>& v) {
  std::vector<std::string> r;
  for (const auto& s : v) r.push_back(*s);
  return r;
}

TEST(SourceDeRessources, TablesDansLeurOrdre) {
  const auto programme = icones_du_programme();
  const auto kit = kit::icones_du_kit();
  ASSERT_EQ(programme.size(), 200u);
  ASSERT_EQ(kit.size(), 46u);
  EXPECT_EQ(programme.front().nom, "bulle-fill");
  EXPECT_EQ(programme[10].nom, "curseurs");
  EXPECT_EQ(programme.back().nom, "exclamation-mark");
  EXPECT_EQ(kit.front().nom, "arrow-bend-up-left");
  EXPECT_EQ(kit[42].nom, "window-close");
  EXPECT_EQ(kit.back().nom, "x-circle");
}

TEST(SourceDeRessources, CheminsServisEtRefuses) {
  const SourceDeRessources s;
  // "check" is in both tables: the program's wins.
  const auto check = s.charger("icons/check.svg");
  ASSERT_TRUE(check);
  const auto programme = icones_du_programme();
  const auto dans_le_programme = std::find_if(programme.begin(), programme.end(),
                                              [](const auto& i) { return i.nom == "check"; });
  EXPECT_EQ(check->data(), dans_le_programme->octets.data());
  EXPECT_EQ(s.charger("icons/x-bold.svg")->data(), kit::icones_du_kit()[41].octets.data());
  for (const char* refuse : {"icons/.svg", "icons/x.png", "ICONS/x.svg", "x.svg", "icons/", "icons/inconnu.svg",
                             "icons/x.svg/", "logo-clair.PNG", "/logo-clair.png", "", "marque"})
    EXPECT_FALSE(s.charger(refuse)) << refuse;
  for (const char* image : {"marque.png", "logo-clair.png", "logo-sombre.png"}) {
    const auto octets = s.charger(image);
    ASSERT_TRUE(octets) << image;
    ASSERT_GT(octets->size(), 8u);
    EXPECT_EQ((*octets)[1], 'P');
  }
}

TEST(SourceDeRessources, ListesParPrefixe) {
  const SourceDeRessources s;
  const auto tout = textes(s.lister(""));
  ASSERT_EQ(tout.size(), 246u);
  EXPECT_EQ(tout.front(), "icons/bulle-fill.svg");
  EXPECT_EQ(tout.back(), "icons/x-circle.svg");
  EXPECT_EQ(std::count(tout.begin(), tout.end(), "icons/check.svg"), 2);
  EXPECT_EQ(std::count(tout.begin(), tout.end(), "icons/squares-four.svg"), 2);
  EXPECT_EQ(textes(s.lister("icons/x")),
            (std::vector<std::string>{"icons/x.svg", "icons/x-bold.svg", "icons/x-circle.svg"}));
  EXPECT_TRUE(s.lister("marque").empty());
  EXPECT_TRUE(s.lister("logo").empty());
}

TEST(SourceDeRessources, ChaqueImageSeLitEtChaqueIconeSeDessine) {
  const SourceDeRessources s;
  struct Taille {
    const char* chemin;
    std::uint32_t l, h;
  };
  for (const Taille& t : {Taille{"marque.png", 480, 480}, Taille{"logo-clair.png", 1180, 420},
                          Taille{"logo-sombre.png", 1180, 420}}) {
    const auto image = cadriciel::cadre::decoder_png(*s.charger(t.chemin));
    ASSERT_TRUE(image) << t.chemin << " : " << image.error().message;
    EXPECT_EQ((*image)->largeur(), t.l);
    EXPECT_EQ((*image)->hauteur(), t.h);
  }
  for (const auto& chemin : s.lister("")) {
    const auto image = cadriciel::cadre::rasteriser_svg(*s.charger(*chemin), 24, 24);
    ASSERT_TRUE(image) << *chemin << " : " << image.error().message;
    std::size_t couvert = 0;
    for (std::uint8_t a : (*image)->octets()) couvert += a > 128;
    // Every icon draws something, and no icon fills its whole square.
    EXPECT_GT(couvert, 4u) << *chemin;
    EXPECT_LT(couvert, 24u * 24u) << *chemin;
  }
  EXPECT_FALSE(cadriciel::cadre::rasteriser_svg(std::span<const std::uint8_t>(), 24, 24));
  EXPECT_FALSE(cadriciel::cadre::decoder_png(*s.charger("icons/x.svg")));
}

}  // namespace
}  // namespace orvath::bureau
