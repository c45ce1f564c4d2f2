#pragma once

// The seven font files the kit carries, in the order it registers them:
// "IBM Plex Sans" regular, medium, semibold and italic; "IBM Plex Sans
// Condensed" semibold; "IBM Plex Mono" regular and medium.

#include <cstdint>
#include <span>

namespace orvath::kit {

std::span<const std::span<const std::uint8_t>> polices_du_kit();

}  // namespace orvath::kit
