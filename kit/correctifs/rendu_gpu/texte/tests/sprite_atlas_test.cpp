#include "kit/correctifs/rendu_gpu/texte/sprite_atlas.hpp"

#include <gtest/gtest.h>

#include <set>

#include "peripherique_en_memoire.hpp"

namespace orvath::kit::rendu_gpu {
namespace {

using essai::PeripheriqueEnMemoire;

SpriteKey glyphe(std::uint32_t id, bool emoji = false, bool sous_pixel = false) {
  GlyphRasterParams p;
  p.font_id = 1;
  p.glyph_id = id;
  p.font_size = 14;
  p.is_emoji = emoji;
  p.subpixel_rendering = sous_pixel;
  return SpriteKey{p};
}

SpriteKey image(std::uint64_t id) { return SpriteKey{CleDImage{id, 0}}; }

// A callback answering w x h pixels of bytes 1, 2, 3, ... and counting its
// calls.
struct Construction {
  std::int32_t l;
  std::int32_t h;
  int pas;  // bytes a pixel
  int* appels;
  ResultatDeConstruction operator()() const {
    ++*appels;
    PixelsDeTuile p;
    p.taille = {l, h};
    p.possedes.resize(static_cast<std::size_t>(l) * h * pas);
    for (std::size_t i = 0; i < p.possedes.size(); ++i) p.possedes[i] = static_cast<std::uint8_t>(i + 1);
    return p;
  }
};

struct Fixture : ::testing::Test {
  std::shared_ptr<PeripheriqueEnMemoire> gpu = std::make_shared<PeripheriqueEnMemoire>();
  int appels = 0;
};

using SpriteAtlasTest = Fixture;

TEST_F(SpriteAtlasTest, memeCleUnSeulAppelEtMemeTuile) {
  SpriteAtlas atlas(gpu, FormatDeTexture::bgra8_unorm, 8192);
  auto a = atlas.tile_for_key(glyphe(5), Construction{8, 12, 1, &appels});
  auto b = atlas.tile_for_key(glyphe(5), Construction{8, 12, 1, &appels});
  ASSERT_TRUE(a && *a && b && *b);
  EXPECT_EQ(**a, **b);
  EXPECT_EQ(appels, 1);
  EXPECT_EQ((*a)->bounds.largeur, 8);
  EXPECT_EQ((*a)->bounds.hauteur, 12);
  EXPECT_EQ((*a)->padding, 0u);
  EXPECT_EQ((*a)->texture_id, (SpriteTextureId{0, TextureKind::Monochrome}));
}

TEST_F(SpriteAtlasTest, rienOuErreurDuRappelNeLaissentRien) {
  SpriteAtlas atlas(gpu, FormatDeTexture::bgra8_unorm, 8192);
  auto rien = atlas.tile_for_key(glyphe(1), [&]() -> ResultatDeConstruction {
    ++appels;
    return std::optional<PixelsDeTuile>{};
  });
  ASSERT_TRUE(rien.has_value());
  EXPECT_FALSE(rien->has_value());
  auto erreur = atlas.tile_for_key(glyphe(1), [&]() -> ResultatDeConstruction {
    ++appels;
    return std::unexpected(ErreurTexte{"rendu impossible"});
  });
  ASSERT_FALSE(erreur.has_value());
  EXPECT_EQ(erreur.error().message, "rendu impossible");
  EXPECT_EQ(appels, 2);
  EXPECT_EQ(atlas.nombre_de_tuiles(), 0u);
  EXPECT_EQ(atlas.envois_en_attente(), 0u);
  EXPECT_EQ(gpu->textures_creees, 0u);
}

TEST_F(SpriteAtlasTest, sorteDeTextureSelonLaCle) {
  SpriteAtlas atlas(gpu, FormatDeTexture::bgra8_unorm, 8192);
  struct Cas {
    SpriteKey cle;
    int pas;
    TextureKind sorte;
  };
  const Cas cas[] = {
      {glyphe(1), 1, TextureKind::Monochrome},
      {glyphe(2, false, true), 4, TextureKind::Subpixel},
      {glyphe(3, true, false), 4, TextureKind::Polychrome},
      {glyphe(4, true, true), 4, TextureKind::Polychrome},  // emoji wins over subpixel
      {SpriteKey{CleDeSvg{std::make_shared<const std::string>("icones/cloche.svg"), 16, 16}}, 1, TextureKind::Monochrome},
      {image(9), 4, TextureKind::Polychrome},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(SpriteAtlas::kind_of(c.cle), c.sorte);
    auto t = atlas.tile_for_key(c.cle, Construction{4, 4, c.pas, &appels});
    ASSERT_TRUE(t && *t);
    EXPECT_EQ((*t)->texture_id.kind, c.sorte);
    auto texture = atlas.texture_of((*t)->texture_id);
    ASSERT_TRUE(texture.has_value());
    EXPECT_EQ(texture->descripteur.format,
              c.sorte == TextureKind::Monochrome ? FormatDeTexture::r8_unorm : FormatDeTexture::bgra8_unorm);
  }
  // SVG keys compare their paths by content.
  auto encore = atlas.tile_for_key(SpriteKey{CleDeSvg{std::make_shared<const std::string>("icones/cloche.svg"), 16, 16}},
                                   Construction{4, 4, 1, &appels});
  EXPECT_EQ(appels, 6);
}

TEST_F(SpriteAtlasTest, tailleDeTextureEtAllocationsImpossibles) {
  SpriteAtlas atlas(gpu, FormatDeTexture::bgra8_unorm, 8192);
  auto large = atlas.tile_for_key(glyphe(1), Construction{2000, 10, 1, &appels});
  ASSERT_TRUE(large && *large);
  auto t = atlas.texture_of((*large)->texture_id);
  EXPECT_EQ(t->descripteur.largeur, 2000u);
  EXPECT_EQ(t->descripteur.hauteur, 1024u);
  EXPECT_EQ(t->descripteur.etiquette, "atlas");

  SpriteAtlas petit(gpu, FormatDeTexture::bgra8_unorm, 4096);
  auto trop = petit.tile_for_key(image(1), Construction{5000, 10, 4, &appels});
  ASSERT_FALSE(trop.has_value());
  EXPECT_EQ(trop.error().message, "failed to allocate");
  EXPECT_EQ(petit.nombre_de_textures(TextureKind::Polychrome), 1u);  // one empty texture stays
  EXPECT_EQ(petit.envois_en_attente(), 0u);
  // Zero-sized requests never fit either.
  for (auto [l, h] : {std::pair{0, 8}, std::pair{8, 0}}) {
    auto vide = petit.tile_for_key(image(2), [&]() -> ResultatDeConstruction {
      PixelsDeTuile p;
      p.taille = {l, h};
      return p;
    });
    ASSERT_FALSE(vide.has_value());
    EXPECT_EQ(vide.error().message, "failed to allocate");
  }
}

TEST_F(SpriteAtlasTest, octetsQuiNeRemplissentPasLaTuileRefuses) {
  SpriteAtlas atlas(gpu, FormatDeTexture::bgra8_unorm, 8192);
  // Ten pixels claimed, five bytes given: copying them would read past the
  // end of the block.
  auto court = atlas.tile_for_key(glyphe(1), [&]() -> ResultatDeConstruction {
    PixelsDeTuile p;
    p.taille = {5, 2};
    p.possedes.assign(5, 7);
    return p;
  });
  EXPECT_FALSE(court.has_value());
  EXPECT_EQ(atlas.nombre_de_tuiles(), 0u);
  EXPECT_EQ(atlas.envois_en_attente(), 0u);
}

TEST_F(SpriteAtlasTest, retraitDeLaDerniereTuileAvantLEnvoiLibereLEmplacement) {
  SpriteAtlas atlas(gpu, FormatDeTexture::bgra8_unorm, 8192);
  auto premiere = *atlas.tile_for_key(image(1), Construction{16, 16, 4, &appels});
  const auto serie_avant = atlas.texture_of(premiere->texture_id)->serial;
  EXPECT_EQ(atlas.envois_en_attente(), 1u);
  atlas.remove_tile(image(1));
  EXPECT_EQ(atlas.envois_en_attente(), 0u);  // dropped before the flush
  EXPECT_FALSE(atlas.texture_of(premiere->texture_id).has_value());
  atlas.flush_uploads();
  EXPECT_EQ(gpu->ecritures, 0u);
  auto suivante = *atlas.tile_for_key(image(2), Construction{16, 16, 4, &appels});
  EXPECT_EQ(suivante->texture_id, premiere->texture_id);  // same slot
  EXPECT_GT(atlas.texture_of(suivante->texture_id)->serial, serie_avant);
  EXPECT_EQ(atlas.emplacements(TextureKind::Polychrome), 1u);
  atlas.remove_tile(image(99));  // unknown key: nothing happens
  EXPECT_EQ(atlas.nombre_de_tuiles(), 1u);
}

TEST_F(SpriteAtlasTest, ordreDesOctetsSelonLeFormatCouleur) {
  for (auto format : {FormatDeTexture::rgba8_unorm, FormatDeTexture::bgra8_unorm}) {
    SpriteAtlas atlas(gpu, format, 8192);
    auto couleur = *atlas.tile_for_key(image(1), Construction{1, 1, 4, &appels});
    auto mono = *atlas.tile_for_key(glyphe(1), Construction{4, 1, 1, &appels});
    atlas.flush_uploads();
    const auto& tc = PeripheriqueEnMemoire::de(atlas.texture_of(couleur->texture_id)->poignees);
    const std::size_t ic = (static_cast<std::size_t>(couleur->bounds.y) * tc.descripteur.largeur + couleur->bounds.x) * 4;
    const std::vector<std::uint8_t> pixel(tc.octets.begin() + static_cast<std::ptrdiff_t>(ic),
                                          tc.octets.begin() + static_cast<std::ptrdiff_t>(ic) + 4);
    EXPECT_EQ(pixel, format == FormatDeTexture::rgba8_unorm ? (std::vector<std::uint8_t>{3, 2, 1, 4})
                                                             : (std::vector<std::uint8_t>{1, 2, 3, 4}));
    const auto& tm = PeripheriqueEnMemoire::de(atlas.texture_of(mono->texture_id)->poignees);
    const std::size_t im = static_cast<std::size_t>(mono->bounds.y) * tm.descripteur.largeur + mono->bounds.x;
    EXPECT_EQ(std::vector<std::uint8_t>(tm.octets.begin() + static_cast<std::ptrdiff_t>(im),
                                        tm.octets.begin() + static_cast<std::ptrdiff_t>(im) + 4),
              (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(atlas.envois_en_attente(), 0u);
  }
}

TEST_F(SpriteAtlasTest, fluxDeDixMilleGlyphesDistincts) {
  SpriteAtlas atlas(gpu, FormatDeTexture::bgra8_unorm, 2048);
  std::vector<SpriteTile> tuiles;
  std::set<std::tuple<std::uint32_t, int, int>> coins;
  for (std::uint32_t i = 0; i < 10000; ++i) {
    const std::int32_t l = 6 + static_cast<std::int32_t>(i % 13), h = 10 + static_cast<std::int32_t>(i % 9);
    auto t = atlas.tile_for_key(glyphe(i), Construction{l, h, 1, &appels});
    ASSERT_TRUE(t && *t) << i;
    tuiles.push_back(**t);
    ASSERT_TRUE(coins.emplace((*t)->texture_id.index, (*t)->bounds.x, (*t)->bounds.y).second) << i;
    if (i % 1000 == 999) atlas.flush_uploads();
  }
  atlas.flush_uploads();
  EXPECT_EQ(appels, 10000);
  EXPECT_EQ(atlas.nombre_de_tuiles(), 10000u);
  const std::size_t textures = atlas.nombre_de_textures(TextureKind::Monochrome);
  EXPECT_GE(textures, 1u);
  EXPECT_LE(textures, 2u);  // about 1.6 M pixels of glyphs in 2048 x 1024 textures
  // Every tile's pixels landed where its tile says.
  for (std::size_t k = 0; k < tuiles.size(); k += 997) {
    const auto& t = tuiles[k];
    const auto& tex = PeripheriqueEnMemoire::de(atlas.texture_of(t.texture_id)->poignees);
    const std::size_t dernier = (static_cast<std::size_t>(t.bounds.y + t.bounds.hauteur - 1) * tex.descripteur.largeur) +
                                static_cast<std::size_t>(t.bounds.x + t.bounds.largeur - 1);
    EXPECT_EQ(tex.octets[dernier], static_cast<std::uint8_t>(t.bounds.largeur * t.bounds.hauteur));
  }
  // Evicting everything empties and releases every texture; the slots are
  // reused afterwards.
  for (std::uint32_t i = 0; i < 10000; ++i) atlas.remove_tile(glyphe(i));
  EXPECT_EQ(atlas.nombre_de_textures(TextureKind::Monochrome), 0u);
  for (const auto& faible : gpu->toutes) EXPECT_TRUE(faible.expired());
  auto apres = atlas.tile_for_key(glyphe(1), Construction{8, 8, 1, &appels});
  ASSERT_TRUE(apres && *apres);
  EXPECT_LT((*apres)->texture_id.index, textures);
  EXPECT_EQ(atlas.emplacements(TextureKind::Monochrome), textures);
}

TEST_F(SpriteAtlasTest, changementDePeripheriqueRepartDeZero) {
  SpriteAtlas atlas(gpu, FormatDeTexture::bgra8_unorm, 8192);
  ASSERT_TRUE(atlas.tile_for_key(glyphe(1), Construction{8, 8, 1, &appels}).has_value());
  auto autre = std::make_shared<PeripheriqueEnMemoire>();
  atlas.reset_for_device(autre, FormatDeTexture::rgba8_unorm, 4096);
  EXPECT_EQ(atlas.nombre_de_tuiles(), 0u);
  EXPECT_EQ(atlas.envois_en_attente(), 0u);
  EXPECT_FALSE(atlas.texture_of({0, TextureKind::Monochrome}).has_value());
  ASSERT_TRUE(atlas.tile_for_key(glyphe(1), Construction{8, 8, 1, &appels}).has_value());
  EXPECT_EQ(appels, 2);
  EXPECT_EQ(autre->textures_creees, 1u);
}

}  // namespace
}  // namespace orvath::kit::rendu_gpu
