#pragma once
// A picture as the screens hand it around: its encoded bytes (PNG, JPEG
// ...) in one shared, reference-counted buffer, so that passing it to a
// row, a card or another thread copies no byte. Null stands for "no
// picture".

#include <cstdint>
#include <memory>
#include <vector>

namespace orvath::bureau {

using ImagePartagee = std::shared_ptr<const std::vector<std::uint8_t>>;

inline ImagePartagee image_partagee(std::vector<std::uint8_t> octets) {
  return std::make_shared<const std::vector<std::uint8_t>>(std::move(octets));
}

}  // namespace orvath::bureau
