#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <span>
#include <string>

namespace orvath::coeur {

// The identifiers written in a setting's list of texts (36-character UUIDs,
// hexadecimal digits of either case), as an ordered set: bytewise order, a
// repeated identifier once, texts that are no valid UUID skipped.
std::set<std::array<std::uint8_t, 16>> ensemble_d_uuids(std::span<const std::string> textes);

}  // namespace orvath::coeur
