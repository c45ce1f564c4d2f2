// Speed of the renderer's text system: shaping a typical French line and a
// screenful of lines with warm font caches, rasterising glyphs, and placing
// glyph tiles in the sprite atlas.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kit/correctifs/rendu_gpu/texte/renderer_text_system.hpp"
#include "kit/correctifs/rendu_gpu/texte/sprite_atlas.hpp"
#include "tests/soutien/chemins.hpp"

namespace {

using namespace orvath::kit::rendu_gpu;

struct Contexte {
  std::shared_ptr<RendererTextSystem> ts;
  IdDePolice sans = 0;
};

const Contexte* contexte() {
  static const Contexte c = [] {
    Contexte c;
    auto ts = RendererTextSystem::creer({.polices_installees = true, .locale = "fr-FR"});
    if (!ts) return c;
    std::vector<FichierDePolice> fichiers;
    for (const char* nom : {"IBMPlexSans-Regular.woff2", "IBMPlexSans-Medium.woff2", "IBMPlexSans-SemiBold.woff2",
                            "IBMPlexSans-Italic.woff2"}) {
      auto f = FichierDePolice::projeter(
          (std::filesystem::path(orvath::essais::outils()) / "node_modules/@ibm/plex-sans/fonts/complete/woff2" / nom).string());
      if (!f) return c;
      fichiers.push_back(std::move(*f));
    }
    (*ts)->register_fonts(std::move(fichiers));
    DescriptionDePolice d;
    d.famille = "IBM Plex Sans";
    d.features = std::make_shared<const std::vector<std::pair<std::string, std::uint32_t>>>();
    auto id = (*ts)->resolve_font(d);
    if (!id) return c;
    c.ts = *ts;
    c.sans = *id;
    return c;
  }();
  return c.ts ? &c : nullptr;
}

// Eighty characters of everyday French, accents and ligatures included.
const std::vector<std::string>& lignes() {
  static const std::vector<std::string> l = [] {
    const char* base[] = {
        "Bonjour \xC3\xA0 tous, la r\xC3\xA9union de demain est d\xC3\xA9plac\xC3\xA9" "e \xC3\xA0 14 h dans la salle du fond.",
        "J\xE2\x80\x99" "ai relu le document : c\xE2\x80\x99" "est efficace, mais il manque la conclusion finale.",
        "Pense \xC3\xA0 r\xC3\xA9server le train pour No\xC3\xABl, les places partent tr\xC3\xA8s vite cette ann\xC3\xA9" "e.",
        "Le c\xC5\x93ur du probl\xC3\xA8me reste la m\xC3\xA9moire : chaque fen\xC3\xAAtre garde trop d\xE2\x80\x99images.",
    };
    std::vector<std::string> v;
    for (int i = 0; i < 60; ++i) v.push_back(std::string(base[i % 4]) + " (" + std::to_string(i) + ")");
    return v;
  }();
  return l;
}

void ligne_francaise(benchmark::State& etat) {
  const Contexte* c = contexte();
  if (c == nullptr) {
    etat.SkipWithError("polices IBM Plex absentes : lancer scripts/installer-outils");
    return;
  }
  const std::string& texte = lignes()[1];
  PorteeDePolice run{texte.size(), c->sans};
  for (auto _ : etat) benchmark::DoNotOptimize(c->ts->shape_line(texte, 14, std::span(&run, 1)));
  etat.SetItemsProcessed(etat.iterations());
  etat.SetBytesProcessed(etat.iterations() * static_cast<std::int64_t>(texte.size()));
}
BENCHMARK(ligne_francaise)->Name("texte/ligne_80_caracteres/orvath");

void ecran_de_lignes(benchmark::State& etat) {
  const Contexte* c = contexte();
  if (c == nullptr) {
    etat.SkipWithError("polices IBM Plex absentes : lancer scripts/installer-outils");
    return;
  }
  for (auto _ : etat) {
    for (const auto& texte : lignes()) {
      PorteeDePolice run{texte.size(), c->sans};
      benchmark::DoNotOptimize(c->ts->shape_line(texte, 14, std::span(&run, 1)));
    }
  }
  etat.SetItemsProcessed(etat.iterations() * 60);
}
BENCHMARK(ecran_de_lignes)->Name("texte/ecran_60_lignes/orvath")->Unit(benchmark::kMicrosecond);

void rasterisation(benchmark::State& etat, bool sous_pixel) {
  const Contexte* c = contexte();
  if (c == nullptr) {
    etat.SkipWithError("polices IBM Plex absentes : lancer scripts/installer-outils");
    return;
  }
  std::vector<std::uint32_t> glyphes;
  for (char32_t ch = U'a'; ch <= U'z'; ++ch) glyphes.push_back(**c->ts->glyph_for_character(c->sans, ch));
  std::size_t k = 0;
  for (auto _ : etat) {
    GlyphRasterParams p;
    p.font_id = c->sans;
    p.glyph_id = glyphes[k % glyphes.size()];
    p.font_size = 14;
    p.scale_factor = 2;
    p.subpixel_variant = {static_cast<std::uint8_t>(k % 4), 0};
    p.subpixel_rendering = sous_pixel;
    ++k;
    auto bornes = c->ts->glyph_bounds(p);
    benchmark::DoNotOptimize(c->ts->glyph_bitmap(p, *bornes));
  }
  etat.SetItemsProcessed(etat.iterations());
}
BENCHMARK_CAPTURE(rasterisation, monochrome, false)->Name("texte/rasterisation_monochrome/orvath");
BENCHMARK_CAPTURE(rasterisation, sous_pixel, true)->Name("texte/rasterisation_sous_pixel/orvath");

// A texture seam that only counts, so the atlas's own work is measured.
class PeripheriqueMuet : public PeripheriqueDAtlas {
 public:
  std::expected<PoigneesDeTexture, ErreurTexte> creer_texture(const DescripteurDeTexture&) override {
    return PoigneesDeTexture{std::make_shared<int>(0), std::make_shared<int>(0)};
  }
  void ecrire_texture(const PoigneesDeTexture&, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                      std::span<const std::uint8_t> octets, std::uint32_t) override {
    benchmark::DoNotOptimize(octets.data());
  }
};

void atlas_de_glyphes(benchmark::State& etat) {
  std::vector<std::uint8_t> pixels(12 * 16, 128);
  for (auto _ : etat) {
    SpriteAtlas atlas(std::make_shared<PeripheriqueMuet>(), FormatDeTexture::bgra8_unorm, 8192);
    for (std::uint32_t i = 0; i < 10000; ++i) {
      GlyphRasterParams p;
      p.glyph_id = i;
      p.font_size = 14;
      benchmark::DoNotOptimize(atlas.tile_for_key(SpriteKey{p}, [&]() -> ResultatDeConstruction {
        PixelsDeTuile t;
        t.taille = {12, 16};
        t.empruntes = pixels;
        return t;
      }));
    }
    atlas.flush_uploads();
  }
  etat.SetItemsProcessed(etat.iterations() * 10000);
}
BENCHMARK(atlas_de_glyphes)->Name("atlas/placement_10000_glyphes/orvath")->Unit(benchmark::kMillisecond);

void atlas_tuile_connue(benchmark::State& etat) {
  SpriteAtlas atlas(std::make_shared<PeripheriqueMuet>(), FormatDeTexture::bgra8_unorm, 8192);
  std::vector<std::uint8_t> pixels(12 * 16, 128);
  std::vector<SpriteKey> cles;
  for (std::uint32_t i = 0; i < 1000; ++i) {
    GlyphRasterParams p;
    p.glyph_id = i;
    p.font_size = 14;
    cles.push_back(SpriteKey{p});
    atlas.tile_for_key(cles.back(), [&]() -> ResultatDeConstruction {
      PixelsDeTuile t;
      t.taille = {12, 16};
      t.empruntes = pixels;
      return t;
    });
  }
  std::size_t k = 0;
  for (auto _ : etat) {
    benchmark::DoNotOptimize(atlas.tile_for_key(cles[k++ % cles.size()], []() -> ResultatDeConstruction {
      return std::optional<PixelsDeTuile>{};
    }));
  }
  etat.SetItemsProcessed(etat.iterations());
}
BENCHMARK(atlas_tuile_connue)->Name("atlas/tuile_connue/orvath");

}  // namespace

BENCHMARK_MAIN();
