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

// The largest difference of one channel; none when the sizes differ.
std::optional<int> ecart(const Image& a, const Image& b);
// Within `tolerance` levels a channel of the reference (screens read back
// from an X server go through FreeType's antialiasing and the shader's
// gamma in floating point, which another build may round a level or two
// apart); else the actual image and a difference image (pixels beyond the
// tolerance in red over a dimmed copy) go to "images-essai" in the working
// folder. ORVATH_REFAIRE_REFERENCES=1 writes a missing reference, to be
// looked at before it is committed.
testing::AssertionResult proche_de_la_reference(const Image& actuelle, const std::filesystem::path& reference,
                                                int tolerance);

// Copies level 0 of a 2D texture made with COPY_SRC into memory and turns
// it into RGBA (BGRA formats are swizzled).
std::optional<Image> lire_texture(Appareil& appareil, const std::shared_ptr<Texture>& texture);

}  // namespace orvath::cadriciel::gpu::essai
