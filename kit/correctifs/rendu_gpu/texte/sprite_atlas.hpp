#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include "kit/correctifs/rendu_gpu/texte/allocateur_a_etageres.hpp"
#include "kit/correctifs/rendu_gpu/texte/glyph_raster_params.hpp"
#include "kit/correctifs/rendu_gpu/texte/peripherique_d_atlas.hpp"

namespace orvath::kit::rendu_gpu {

enum class TextureKind : std::uint32_t { Monochrome = 0, Polychrome = 1, Subpixel = 2 };

struct CleDeSvg {
  std::shared_ptr<const std::string> chemin;
  std::int32_t largeur = 0;
  std::int32_t hauteur = 0;
};

struct CleDImage {
  std::uint64_t image = 0;
  std::uint64_t trame = 0;
  // Coverage only (one byte a pixel), drawn in a colour.
  bool masque = false;
  friend bool operator==(const CleDImage&, const CleDImage&) = default;
};

// What a tile holds: a glyph rendering, an SVG at a device size, or one
// frame of a decoded image.
struct SpriteKey {
  std::variant<GlyphRasterParams, CleDeSvg, CleDImage> valeur;
  friend bool operator==(const SpriteKey& a, const SpriteKey& b);
};

struct HachageDeCle {
  std::size_t operator()(const SpriteKey& cle) const noexcept;
};

struct SpriteTextureId {
  std::uint32_t index = 0;
  TextureKind kind = TextureKind::Monochrome;
  friend bool operator==(const SpriteTextureId&, const SpriteTextureId&) = default;
};

struct SpriteTile {
  SpriteTextureId texture_id;
  std::uint32_t tile_id = 0;
  std::uint32_t padding = 0;
  // Top-left corner in the texture and the requested size.
  Bornes<std::int32_t> bounds;
  friend bool operator==(const SpriteTile&, const SpriteTile&) = default;
};

// The pixels a build callback hands over: rows top to bottom without
// padding, 1 byte a pixel for monochrome keys, else 4 bytes
// blue-green-red-alpha. Either borrowed (valid during the call) or owned.
struct PixelsDeTuile {
  Taille<std::int32_t> taille;
  std::vector<std::uint8_t> possedes;
  std::span<const std::uint8_t> empruntes;

  std::span<const std::uint8_t> octets() const { return possedes.empty() ? empruntes : std::span(possedes); }
};

using ResultatDeConstruction = std::expected<std::optional<PixelsDeTuile>, ErreurTexte>;

// What the renderer binds for a texture.
struct TextureDeSprite {
  PoigneesDeTexture poignees;
  DescripteurDeTexture descripteur;
  std::uint64_t serial = 0;
};

struct PendingUpload {
  std::vector<std::uint8_t> octets;
  SpriteTextureId texture_id;
  Bornes<std::int32_t> bounds;
};

// The window's atlas of glyph and picture tiles in GPU textures, one list of
// textures per kind. Tiles are found again by key, placed on a miss, and
// their pixels queued until the renderer flushes them before a frame. One
// mutex guards it all; the build callback runs under it and must not call
// back into the atlas.
class SpriteAtlas {
 public:
  // `format_couleur` is the colour format the GPU context chose (bgra8 or
  // rgba8); `cote_maximal` the device's limit for a 2-D texture side.
  SpriteAtlas(std::shared_ptr<PeripheriqueDAtlas> peripherique, FormatDeTexture format_couleur,
              std::uint32_t cote_maximal);

  // The tile of the key; on a miss the callback is called once for the
  // pixels. Nothing when the callback gives nothing.
  template <class Construire>
  std::expected<std::optional<SpriteTile>, ErreurTexte> tile_for_key(SpriteKey cle, Construire&& construire) {
    using F = std::remove_reference_t<Construire>;
    return tile_for_key_impl(std::move(cle), &construire,
                             [](void* f) -> ResultatDeConstruction { return (*static_cast<F*>(f))(); });
  }
  void remove_tile(const SpriteKey& cle);
  // Writes every pending upload into its texture and empties the list.
  void flush_uploads();
  std::optional<TextureDeSprite> texture_of(SpriteTextureId id) const;

  // After the device was lost and replaced: textures, tiles and pending
  // uploads of the old device are dropped; tiles are built again on demand.
  void reset_for_device(std::shared_ptr<PeripheriqueDAtlas> peripherique, FormatDeTexture format_couleur,
                        std::uint32_t cote_maximal);

  static TextureKind kind_of(const SpriteKey& cle);

  // What tests and diagnostics read.
  std::size_t nombre_de_textures(TextureKind kind) const;
  std::size_t emplacements(TextureKind kind) const;
  std::size_t envois_en_attente() const;
  std::size_t nombre_de_tuiles() const;

 private:
  struct AtlasTexture {
    AllocateurAEtageres allocateur;
    PoigneesDeTexture poignees;
    DescripteurDeTexture descripteur;
    std::uint64_t serial = 0;
    FormatDeTexture format = FormatDeTexture::r8_unorm;
    std::uint32_t live_tiles = 0;
    SpriteTextureId id;
  };
  struct AtlasTextureList {
    std::vector<std::optional<AtlasTexture>> slots;
    std::vector<std::uint32_t> free_slots;
  };

  std::expected<std::optional<SpriteTile>, ErreurTexte> tile_for_key_impl(SpriteKey cle, void* construire,
                                                                          ResultatDeConstruction (*appel)(void*));
  AtlasTextureList& liste(TextureKind kind);
  const AtlasTextureList& liste(TextureKind kind) const;
  FormatDeTexture format_de(TextureKind kind) const;

  mutable std::mutex verrou_;
  AtlasTextureList monochromes_;
  AtlasTextureList sous_pixels_;
  AtlasTextureList polychromes_;
  std::vector<PendingUpload> envois_;
  std::shared_ptr<PeripheriqueDAtlas> peripherique_;
  std::uint64_t serial_ = 0;
  FormatDeTexture format_couleur_;
  std::uint32_t cote_maximal_;
  std::unordered_map<SpriteKey, SpriteTile, HachageDeCle> tuiles_;
};

}  // namespace orvath::kit::rendu_gpu
