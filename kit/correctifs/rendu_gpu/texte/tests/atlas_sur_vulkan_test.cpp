#include <gtest/gtest.h>

#include "cadriciel/gpu/tests/soutien/vulkan_essai.hpp"
#include "kit/correctifs/rendu_gpu/texte/peripherique_gpu.hpp"
#include "kit/correctifs/rendu_gpu/texte/renderer_text_system.hpp"
#include "polices_d_essai.hpp"

namespace orvath::kit::rendu_gpu {
namespace {

namespace gpu = cadriciel::gpu;

class AtlasSurVulkan : public gpu::essai::EssaiVulkan {};

// Real glyph pixels of every kind placed in textures of a Vulkan device
// (the validation layer watches each texture creation and write).
TEST_F(AtlasSurVulkan, tuilesDeGlyphesEcritesDansLesTexturesDuPeripherique) {
  ORVATH_EXIGER_PLEX(ts);
  auto atlas = creer_sprite_atlas(appareil_, gpu::FormatTexture::bgra8_unorm);
  ASSERT_TRUE(atlas.has_value()) << atlas.error().message;
  const auto sans = *ts->resolve_font(essai::description("IBM Plex Sans"));
  const auto emoji = ts->replis_de(sans).back().font_id;
  struct Cas {
    IdDePolice police;
    char32_t c;
    bool est_emoji;
    bool sous_pixel;
    TextureKind sorte;
  };
  const Cas cas[] = {
      {sans, U'g', false, false, TextureKind::Monochrome},
      {sans, U'W', false, true, TextureKind::Subpixel},
      {emoji, 0x1F600, true, true, TextureKind::Polychrome},
  };
  for (const Cas& c : cas) {
    GlyphRasterParams p;
    p.font_id = c.police;
    p.glyph_id = **ts->glyph_for_character(c.police, c.c);
    p.font_size = 18;
    p.is_emoji = c.est_emoji;
    p.subpixel_rendering = c.sous_pixel;
    auto tuile = (*atlas)->tile_for_key(SpriteKey{p}, [&]() -> ResultatDeConstruction {
      auto bornes = ts->glyph_bounds(p);
      if (!bornes) return std::unexpected(bornes.error());
      auto bitmap = ts->glyph_bitmap(p, *bornes);
      if (!bitmap) return std::unexpected(bitmap.error());
      PixelsDeTuile pixels;
      pixels.taille = bitmap->first;
      pixels.possedes = std::move(bitmap->second);
      return pixels;
    });
    ASSERT_TRUE(tuile && *tuile) << static_cast<std::uint32_t>(c.c);
    EXPECT_EQ((*tuile)->texture_id.kind, c.sorte);
    auto texture = (*atlas)->texture_of((*tuile)->texture_id);
    ASSERT_TRUE(texture.has_value());
    auto objet = PeripheriqueGpu::texture_de(texture->poignees);
    ASSERT_NE(objet, nullptr);
    EXPECT_EQ(objet->format(), c.sorte == TextureKind::Monochrome ? gpu::FormatTexture::r8_unorm
                                                                  : gpu::FormatTexture::bgra8_unorm);
    EXPECT_EQ(objet->usage(), gpu::usage_texture::copie_destination | gpu::usage_texture::liaison_texture);
    EXPECT_EQ(objet->taille(), (gpu::Etendue{1024, 1024, 1}));
    EXPECT_EQ(PeripheriqueGpu::vue_de(texture->poignees)->texture(), objet);
  }
  (*atlas)->flush_uploads();
  EXPECT_EQ((*atlas)->envois_en_attente(), 0u);
  auto encodeur = appareil_->creer_encodeur("atlas");
  auto commandes = encodeur->terminer();
  appareil_->file()->soumettre(std::span(&commandes, 1));
  EXPECT_TRUE(appareil_->attendre().has_value());
}

}  // namespace
}  // namespace orvath::kit::rendu_gpu
