#pragma once
// Test support: small scenes, one a primitive kind and style, drawn by the
// reference-image tests and the window test.

#include <functional>
#include <string>
#include <vector>

#include "kit/correctifs/rendu_gpu/primitives.hpp"
#include "kit/correctifs/rendu_gpu/texte/sprite_atlas.hpp"

namespace orvath::kit::rendu_gpu::essai {

inline constexpr std::uint32_t largeur_scene = 96;
inline constexpr std::uint32_t hauteur_scene = 64;

struct SceneNommee {
  std::string nom;
  // Fills the scene; may place tiles in the atlas.
  std::function<Scene(SpriteAtlas&)> construire;
};

std::vector<SceneNommee> scenes_de_reference();

Hsla couleur(float h, float s, float l, float a = 1.0f);
Background uni(Hsla c);
Bounds bornes(float x, float y, float l, float h);
// A full-canvas dark backdrop quad, first of the scene.
Quad fond();

}  // namespace orvath::kit::rendu_gpu::essai
