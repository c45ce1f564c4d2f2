// Presented text: replacements, the offset maps, the presenter's lists in
// display offsets, the cache, and the geometry the input method asks for.

#include "kit/presentation.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "cadriciel/plateforme/essai/plateforme_essai.hpp"

namespace orvath::kit {
namespace {

using Parts = PresentationParts;

Parts::Replacement remplacer(std::string texte, std::uint64_t debut, std::uint64_t fin, bool apres = false) {
  return {std::make_shared<const std::string>(std::move(texte)), debut, fin, apres};
}

TEST(Presentation, UnRemplacementEtLesTroisCorrespondances) {
  for (bool apres : {false, true}) {
    Parts parts;
    parts.replacements.push_back(remplacer("X", 2, 5, apres));
    const auto p = construire_la_presentation("abcdefg", parts);
    EXPECT_EQ(p->display, "abXfg");
    ASSERT_EQ(p->segments.size(), 3u);
    EXPECT_EQ(p->segments[1], (PTextPresentation::Segment{2, 5, 2, 3, 0, apres}));
    EXPECT_EQ(p->display_caret_of(2), apres ? 3u : 2u);
    EXPECT_EQ(p->display_caret_of(3), 3u);
    EXPECT_EQ(p->display_caret_of(4), 3u);
    EXPECT_EQ(p->display_caret_of(5), 3u);
    EXPECT_EQ(p->display_start_of(2), 2u);
    EXPECT_EQ(p->display_start_of(4), 2u);
    EXPECT_EQ(p->display_end_of(4), 3u);
    EXPECT_EQ(p->display_end_of(7), 5u);
    EXPECT_EQ(p->display_start_of(99), 5u);
  }
}

TEST(Presentation, LesRemplacementsInvalidesSontEcartes) {
  Parts parts;
  parts.replacements.push_back(remplacer("Y", 4, 6));    // overlaps the next one once sorted
  parts.replacements.push_back(remplacer("X", 2, 5));
  parts.replacements.push_back(remplacer("a\nb", 0, 1));  // a newline in the text
  parts.replacements.push_back(remplacer("Z", 6, 9));    // crosses the line break
  parts.replacements.push_back(remplacer("W", 10, 12));  // past the end
  parts.replacements.push_back(remplacer("V", 3, 3));    // empty
  const auto p = construire_la_presentation("abcdefg\nhi", parts);
  EXPECT_EQ(p->display, "abXfg\nhi");
  // A range cutting a character in two is dropped as well.
  Parts coupe;
  coupe.replacements.push_back(remplacer("E", 1, 2));
  EXPECT_EQ(construire_la_presentation("é!", coupe)->display, "é!");
}

TEST(Presentation, StylesAnnotationsFacteursEtAncres) {
  Parts parts;
  parts.replacements.push_back(remplacer("🙂", 2, 5));  // an astral character, four bytes
  PStyleSpan gras, italique;
  gras.gras = true;
  italique.italique = true;
  parts.style_runs.push_back({3, 4, gras});  // inside the replacement
  parts.style_runs.push_back({5, 7, italique});
  parts.style_runs.push_back({7, 7, {}});                          // empty: dropped
  parts.annotations.push_back({std::make_shared<const std::string>("https://exemple.fr"), 0, 99});
  parts.first_line_factors = {{0, 1.5f}, {1, 0.0f}, {1, INFINITY}, {1, NAN}, {3, 2.0f}, {0, 1.25f}};
  parts.second_line_factors = {{1, 0.5f}};
  parts.anchored.push_back({0, PTaskBox{}, 6});
  parts.anchored.push_back({2, PRule{}, 99});  // past the text: dropped
  PTableRow ligne;
  ligne.bords_de_colonnes = {{0, 2}, {2, 1}, {99, 1}};
  parts.anchored.push_back({3, ligne, 0});
  const auto p = construire_la_presentation("abcdefg\nhi", parts);
  EXPECT_EQ(p->display, "ab🙂fg\nhi");
  ASSERT_EQ(p->display_runs.size(), 2u);
  EXPECT_EQ(p->display_runs[0].display_start, 2u);
  EXPECT_EQ(p->display_runs[0].display_end, 6u);
  EXPECT_TRUE(p->display_runs[0].style.gras);
  EXPECT_EQ(p->display_runs[1].display_start, 6u);
  EXPECT_EQ(p->display_runs[1].display_end, 8u);
  ASSERT_EQ(p->annotations.size(), 1u);
  EXPECT_EQ(p->annotations[0].display_end, p->display.size());
  EXPECT_EQ(p->first_line_factors, (std::vector<float>{1.25f, 1.0f}));
  EXPECT_EQ(p->second_line_factors, (std::vector<float>{1.0f, 0.5f}));
  ASSERT_EQ(p->anchored.size(), 2u);
  EXPECT_EQ(p->anchored[0].display_offset, 7u);
  // Column edges: two characters from 0 (a, b), then one from the
  // replacement's start (the four-byte emoji).
  EXPECT_EQ(std::get<PTableRow>(p->anchored[1].payload).bords_de_colonnes,
            (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{2, 0}, {6, 0}}));
}

struct Presentateur final : PTextPresenter {
  int appels = 0;
  PresentationParts present(const std::string&, cadriciel::cadre::Application&) override {
    ++appels;
    PresentationParts p;
    p.replacements.push_back(remplacer("@Léa", 0, 3));
    return p;
  }
};

TEST(Presentation, CacheSansPresentateurEtTexteVide) {
  auto plateforme = cadriciel::plateforme::essai::PlateformeEssai::creer();
  cadriciel::cadre::Application app(**plateforme);
  auto presentateur = std::make_shared<Presentateur>();
  std::shared_ptr<const PTextPresentation> cache;
  EXPECT_EQ(presentation("abc", nullptr, cache, app), nullptr);
  EXPECT_EQ(presentation("", presentateur, cache, app), nullptr);
  const auto a = presentation("<1> x", presentateur, cache, app);
  EXPECT_EQ(a->display, "@Léa x");
  EXPECT_EQ(presentation("<1> x", presentateur, cache, app), a);
  EXPECT_EQ(presentateur->appels, 1);
  EXPECT_NE(presentation("<1> y", presentateur, cache, app), a);
  EXPECT_EQ(presentateur->appels, 2);
}

TEST(Presentation, Utf16) {
  const std::string t = "aé🙂b";  // 1 + 2 + 4 + 1 bytes; 1 + 1 + 2 + 1 units
  EXPECT_EQ(range_to_utf16(t, 0, t.size()), (std::pair<std::uint64_t, std::uint64_t>{0, 5}));
  EXPECT_EQ(range_to_utf16(t, 3, 7), (std::pair<std::uint64_t, std::uint64_t>{2, 4}));
  // Inside the emoji: the whole character counts.
  EXPECT_EQ(range_to_utf16(t, 4, 99), (std::pair<std::uint64_t, std::uint64_t>{4, 5}));
  EXPECT_EQ(range_from_utf16(t, 2, 4), (std::pair<std::uint64_t, std::uint64_t>{3, 7}));
  EXPECT_EQ(range_from_utf16(t, 3, 99), (std::pair<std::uint64_t, std::uint64_t>{7, 8}));  // inside the pair
  EXPECT_EQ(range_from_utf16("", 1, 2), (std::pair<std::uint64_t, std::uint64_t>{0, 0}));
}

TEST(Presentation, PositionsEtBornesPourLaMethodeDeSaisie) {
  // Two lines of 10 px characters: the first wraps once (rows of 4 bytes).
  PLineLayout l;
  l.display = "abcdefgh\nij";
  auto position = [](std::uint64_t i, float h) -> std::optional<cadriciel::cadre::Point2> {
    return cadriciel::cadre::Point2{static_cast<float>(i % 4) * 10, static_cast<float>(i / 4) * h};
  };
  l.lines = {{0, 1, position}, {9, 0, position}};
  l.heights = {20.0f, std::nullopt};
  l.default_height = 16;
  l.width = 40;
  l.origin = {5, 6};
  EXPECT_EQ(position_for_index(l, 2), (cadriciel::cadre::Point2{20, 0}));
  EXPECT_EQ(position_for_index(l, 5), (cadriciel::cadre::Point2{10, 20}));
  EXPECT_EQ(position_for_index(l, 10), (cadriciel::cadre::Point2{10, 40}));
  const cadriciel::cadre::Bornes element{100, 200, 50, 50};
  // On one row: up to the end; across rows: to the layout's width.
  EXPECT_EQ(bounds_for_range(l, l.display, nullptr, 1, 3, element),
            (cadriciel::cadre::Bornes{115, 206, 20, 20}));
  EXPECT_EQ(bounds_for_range(l, l.display, nullptr, 2, 6, element),
            (cadriciel::cadre::Bornes{125, 206, 20, 20}));
  EXPECT_EQ(bounds_for_range(l, l.display, nullptr, 9, 10, element),
            (cadriciel::cadre::Bornes{105, 246, 10, 16}));
  EXPECT_EQ(bounds_for_range(l, "autre", nullptr, 0, 1, element), std::nullopt);
}

}  // namespace
}  // namespace orvath::kit
