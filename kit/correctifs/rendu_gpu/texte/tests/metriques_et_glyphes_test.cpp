#include <gtest/gtest.h>

#include "kit/correctifs/rendu_gpu/texte/renderer_text_system.hpp"
#include "polices_d_essai.hpp"

namespace orvath::kit::rendu_gpu {
namespace {

using essai::description;

TEST(MetriquesDeFace, valeursDesTablesEnUnitesDeLaPolice) {
  ORVATH_EXIGER_PLEX(ts);
  auto sans = ts->resolve_font(description("IBM Plex Sans"));
  ASSERT_TRUE(sans.has_value());
  auto m = ts->face_metrics(*sans);
  ASSERT_TRUE(m.has_value());
  // IBM Plex Sans: 1000 units, hhea ascender 1025 and descender -275.
  EXPECT_EQ(m->unites_par_em, 1000u);
  EXPECT_FLOAT_EQ(m->ascent, 1025);
  EXPECT_FLOAT_EQ(m->descent, -275);
  EXPECT_FLOAT_EQ(m->hauteur_capitales, 698);
  EXPECT_FLOAT_EQ(m->hauteur_x, 516);
  EXPECT_LT(m->position_soulignement, 0);
  EXPECT_GT(m->epaisseur_soulignement, 0);
  EXPECT_EQ(m->boite.x, 0);
  EXPECT_EQ(m->boite.y, 0);
  EXPECT_FLOAT_EQ(m->boite.hauteur, 1300);
  EXPECT_GE(m->boite.largeur, 1000);

  const auto replis = ts->replis_de(*sans);
  auto emoji = ts->face_metrics(replis.back().font_id);
  ASSERT_TRUE(emoji.has_value());
  EXPECT_EQ(emoji->unites_par_em, 2048u);
  EXPECT_GT(emoji->ascent, 0);
  EXPECT_LE(emoji->descent, 0);
}

TEST(GlyphesDeCaracteres, absentDonneRienJamaisZero) {
  ORVATH_EXIGER_PLEX(ts);
  auto sans = *ts->resolve_font(description("IBM Plex Sans"));
  auto m = ts->glyph_for_character(sans, U'm');
  ASSERT_TRUE(m.has_value());
  ASSERT_TRUE(m->has_value());
  EXPECT_NE(**m, 0u);
  for (char32_t absent : {char32_t{0x05D0}, char32_t{0x1F600}, char32_t{0x10FFFD}}) {
    auto g = ts->glyph_for_character(sans, absent);
    ASSERT_TRUE(g.has_value());
    EXPECT_FALSE(g->has_value()) << static_cast<std::uint32_t>(absent);
  }
  const auto emoji = ts->replis_de(sans).back().font_id;
  EXPECT_TRUE(ts->glyph_for_character(emoji, 0x1F600)->has_value());
}

TEST(AvancesDeGlyphes, bornesTypographiquesEgalesALAvance) {
  ORVATH_EXIGER_PLEX(ts);
  auto mono = *ts->resolve_font(description("IBM Plex Mono"));
  auto sans = *ts->resolve_font(description("IBM Plex Sans"));
  for (char32_t c : {U'i', U'm', U'W', U'é'}) {
    const std::uint32_t g = **ts->glyph_for_character(mono, c);
    auto avance = ts->glyph_advance(mono, g);
    auto bornes = ts->glyph_typographic_bounds(mono, g);
    ASSERT_TRUE(avance && bornes);
    // Plex Mono: every glyph 600 units wide.
    EXPECT_FLOAT_EQ(avance->largeur, 600);
    EXPECT_EQ(*bornes, (Bornes<float>{0, 0, avance->largeur, avance->hauteur}));
  }
  const float i = ts->glyph_advance(sans, **ts->glyph_for_character(sans, U'i'))->largeur;
  const float m = ts->glyph_advance(sans, **ts->glyph_for_character(sans, U'm'))->largeur;
  EXPECT_LT(i, m);
}

TEST(IdentifiantsDePolice, horsLimitesEstUneErreurInterne) {
  ORVATH_EXIGER_PLEX(ts);
  const IdDePolice absent = 1000;
  EXPECT_FALSE(ts->face_metrics(absent).has_value());
  EXPECT_FALSE(ts->glyph_advance(absent, 1).has_value());
  EXPECT_FALSE(ts->glyph_for_character(absent, U'a').has_value());
  GlyphRasterParams p;
  p.font_id = absent;
  EXPECT_FALSE(ts->glyph_bounds(p).has_value());
  PorteeDePolice run{1, absent};
  EXPECT_FALSE(ts->shape_line("a", 12, std::span(&run, 1)).has_value());
  const IdDePolice liste[] = {absent};
  EXPECT_FALSE(ts->warm_font_matches(liste).has_value());
}

TEST(PrechauffageDesCorrespondances, remplitLeCacheDeLaPoliceEtDeSesReplis) {
  ORVATH_EXIGER_PLEX(ts);
  auto semi = *ts->resolve_font(description("IBM Plex Sans", 600));
  ts->register_fonts({});  // empties the match cache
  ASSERT_EQ(ts->correspondances_en_cache(), 0u);
  EXPECT_TRUE(ts->warm_font_matches({}).has_value());
  EXPECT_EQ(ts->correspondances_en_cache(), 0u);
  const IdDePolice liste[] = {semi};
  ASSERT_TRUE(ts->warm_font_matches(liste).has_value());
  // The font's own record and the emoji's at weight 400.
  EXPECT_EQ(ts->correspondances_en_cache(), 2u);
  // Laying out a line in that font and an emoji finds both already there.
  const std::string texte = "Merci \xF0\x9F\x98\x80";
  PorteeDePolice run{texte.size(), semi};
  ASSERT_TRUE(ts->shape_line(texte, 14, std::span(&run, 1)).has_value());
  EXPECT_EQ(ts->correspondances_en_cache(), 2u);
}

}  // namespace
}  // namespace orvath::kit::rendu_gpu
