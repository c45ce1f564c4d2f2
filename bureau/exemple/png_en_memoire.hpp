#pragma once
// PNG encoding of the pictures the sample mode paints (portraits, photos):
// 8-bit RGBA rows, top row first, into a new buffer in memory.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orvath::bureau::exemple {

// The PNG bytes of a `largeur` x `hauteur` RGBA picture (`pixels` holds
// exactly 4 x largeur x hauteur bytes); none when the sizes do not match
// or the encoder fails.
std::optional<std::vector<std::uint8_t>> png_en_memoire(std::uint32_t largeur, std::uint32_t hauteur,
                                                        std::span<const std::uint8_t> pixels);

}  // namespace orvath::bureau::exemple
