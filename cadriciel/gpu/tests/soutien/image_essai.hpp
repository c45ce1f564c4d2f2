#pragma once
// Test support: PNG files, comparison with committed reference images, and
// reading textures back from the GPU.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cadriciel/gpu/objets.hpp"

namespace orvath::cadriciel::gpu::essai {

// Pixels as RGBA, 8 bits a channel, rows top to bottom.
struct Image {
  std::uint32_t largeur = 0;
  std::uint32_t hauteur = 0;
  std::vector<std::uint8_t> rgba;
  bool operator==(const Image&) const = default;
};

std::optional<Image> lire_png(const std::filesystem::path& chemin);
bool ecrire_png(const std::filesystem::path& chemin, const Image& image);

// Compares with the reference; on a mismatch writes <nom>.actuelle.png and
// <nom>.difference.png (differing pixels in red over a dimmed copy) into
// the folder "images-essai" of the working folder and says where.
testing::AssertionResult egale_reference(const Image& actuelle, const std::filesystem::path& reference);

// Copies level 0 of a 2D texture made with COPY_SRC into memory and turns
// it into RGBA (BGRA formats are swizzled).
std::optional<Image> lire_texture(Appareil& appareil, const std::shared_ptr<Texture>& texture);

}  // namespace orvath::cadriciel::gpu::essai
