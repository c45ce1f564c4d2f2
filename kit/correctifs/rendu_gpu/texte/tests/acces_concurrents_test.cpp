#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "kit/correctifs/rendu_gpu/texte/renderer_text_system.hpp"
#include "polices_d_essai.hpp"

namespace orvath::kit::rendu_gpu {
namespace {

// Lookups share the lock while layout and rasterisation hold it alone: the
// answers stay the same whatever runs beside them.
TEST(AccesConcurrents, lecturesPartageesPendantMiseEnLigneEtRendu) {
  ORVATH_EXIGER_PLEX(ts);
  // A font never read before, so that its tables load under contention.
  const auto mono = *ts->resolve_font(essai::description("IBM Plex Mono", 500));
  const auto sans = *ts->resolve_font(essai::description("IBM Plex Sans"));
  std::atomic<int> ecarts{0};
  std::vector<std::thread> fils;
  for (int f = 0; f < 4; ++f) {
    fils.emplace_back([&] {
      for (int i = 0; i < 300; ++i) {
        const char32_t c = U'a' + static_cast<char32_t>(i % 26);
        auto g = ts->glyph_for_character(mono, c);
        if (!g || !*g) {
          ++ecarts;
          continue;
        }
        auto avance = ts->glyph_advance(mono, **g);
        if (!avance || avance->largeur != 600) ++ecarts;
        if (!ts->face_metrics(mono) || ts->face_metrics(mono)->unites_par_em != 1000) ++ecarts;
      }
    });
  }
  fils.emplace_back([&] {
    const std::string t = "Un peu de texte \xC3\xA0 disposer pendant les lectures.";
    PorteeDePolice run{t.size(), sans};
    for (int i = 0; i < 40; ++i) {
      auto l = ts->shape_line(t, 13, std::span(&run, 1));
      if (!l || l->runs.empty()) ++ecarts;
      GlyphRasterParams p;
      p.font_id = sans;
      p.glyph_id = l->runs[0].glyphes[static_cast<std::size_t>(i) % l->runs[0].glyphes.size()].id;
      p.font_size = 13;
      if (auto b = ts->glyph_bounds(p); b && b->largeur > 0) {
        if (!ts->glyph_bitmap(p, *b)) ++ecarts;
      }
    }
  });
  for (auto& f : fils) f.join();
  EXPECT_EQ(ecarts.load(), 0);
}

}  // namespace
}  // namespace orvath::kit::rendu_gpu
