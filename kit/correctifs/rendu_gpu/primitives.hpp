#pragma once
// The scene the renderer draws: one array of records per primitive kind,
// laid out byte for byte as the shaders read them, and the batches that
// say in which order ranges of those arrays are drawn.

#include <cstdint>
#include <variant>
#include <vector>

#include "kit/correctifs/rendu_gpu/texte/sprite_atlas.hpp"

namespace orvath::kit::rendu_gpu {

struct Bounds {
  float x = 0, y = 0, width = 0, height = 0;
};
struct Corners {
  float top_left = 0, top_right = 0, bottom_right = 0, bottom_left = 0;
};
struct Edges {
  float top = 0, right = 0, bottom = 0, left = 0;
};
struct Hsla {
  float h = 0, s = 0, l = 0, a = 0;
};
struct LinearColorStop {
  Hsla color;
  float percentage = 0;
};
struct Background {
  std::uint32_t tag = 0;          // 0 solid, 1 linear gradient, 2 slash pattern, 3 checkerboard
  std::uint32_t color_space = 0;  // 0 sRGB, 1 Oklab
  Hsla solid;
  float gradient_angle_or_pattern_height = 0;
  LinearColorStop colors[2];
  std::uint32_t pad = 0;
};
struct AtlasTextureId {
  std::uint32_t index = 0;
  std::uint32_t kind = 0;  // TextureKind
  bool operator==(const AtlasTextureId&) const = default;
};
struct AtlasBounds {
  std::int32_t x = 0, y = 0, width = 0, height = 0;
};
struct AtlasTile {
  AtlasTextureId texture_id;
  std::uint32_t tile_id = 0;
  std::uint32_t padding = 0;
  AtlasBounds bounds;
};
// Rotation and scale stored row by row, then the translation.
struct TransformationMatrix {
  float rotation_scale[2][2] = {{1, 0}, {0, 1}};
  float translation[2] = {0, 0};
};

struct Quad {
  std::uint32_t order = 0;
  std::uint32_t border_style = 0;  // 0 solid, 1 dashed
  Bounds bounds;
  Bounds content_mask;
  Background background;
  Hsla border_color;
  Corners corner_radii;
  Edges border_widths;
};
struct Shadow {
  std::uint32_t order = 0;
  float blur_radius = 0;
  Bounds bounds;
  Corners corner_radii;
  Bounds content_mask;
  Hsla color;
  Bounds element_bounds;
  Corners element_corner_radii;
  std::uint32_t inset = 0;
  std::uint32_t pad = 0;
};
struct PathRasterizationVertex {
  float xy_position[2] = {0, 0};
  float st_position[2] = {0, 0};
  Background color;
  Bounds bounds;
};
struct PathSprite {
  Bounds bounds;
};
struct Underline {
  std::uint32_t order = 0;
  std::uint32_t pad = 0;
  Bounds bounds;
  Bounds content_mask;
  Hsla color;
  float thickness = 0;
  std::uint32_t wavy = 0;
};
struct MonochromeSprite {
  std::uint32_t order = 0;
  std::uint32_t pad = 0;
  AtlasTile tile;
  Bounds bounds;
  Bounds content_mask;
  Hsla color;
  TransformationMatrix transformation;
};
using SubpixelSprite = MonochromeSprite;
struct PolychromeSprite {
  std::uint32_t order = 0;
  std::uint32_t pad = 0;
  AtlasTile tile;
  std::uint32_t grayscale = 0;
  float opacity = 1;
  Bounds bounds;
  Bounds content_mask;
  Corners corner_radii;
  // The part of the tile drawn over `bounds`, in fractions of the tile.
  Bounds source{0, 0, 1, 1};
};
// Surfaces of the framework's scene; this renderer draws nothing for them.
struct SurfacePrimitive {
  Bounds bounds;
};

static_assert(sizeof(Background) == 72);
static_assert(sizeof(Quad) == 160);
static_assert(sizeof(Shadow) == 112);
static_assert(sizeof(PathRasterizationVertex) == 104);
static_assert(sizeof(PathSprite) == 16);
static_assert(sizeof(Underline) == 64);
static_assert(sizeof(MonochromeSprite) == 112);
static_assert(sizeof(PolychromeSprite) == 112);
static_assert(sizeof(AtlasTile) == 32);
static_assert(sizeof(TransformationMatrix) == 24);

struct PathVertex {
  float xy_position[2] = {0, 0};
  float st_position[2] = {0, 0};
};
struct Path {
  std::uint32_t order = 0;
  Bounds bounds;
  Bounds content_mask;
  Background color;
  std::vector<PathVertex> vertices;
};

enum class PrimitiveKind : std::uint8_t {
  shadows, quads, paths, underlines, monochrome_sprites, subpixel_sprites, polychrome_sprites, surfaces };

// A range [start, end) of one kind's array; sprite batches name the atlas
// texture they sample.
struct PrimitiveBatch {
  PrimitiveKind kind = PrimitiveKind::quads;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  AtlasTextureId texture_id;
};

struct Scene {
  std::vector<Shadow> shadows;
  std::vector<Quad> quads;
  std::vector<Path> paths;
  std::vector<Underline> underlines;
  std::vector<MonochromeSprite> monochrome_sprites;
  std::vector<SubpixelSprite> subpixel_sprites;
  std::vector<PolychromeSprite> polychrome_sprites;
  std::vector<SurfacePrimitive> surfaces;
  std::vector<PrimitiveBatch> batches;
};

}  // namespace orvath::kit::rendu_gpu
