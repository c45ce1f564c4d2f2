#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace orvath::coeur::pont {

// The short content digest of the sync registries: the first 12 bytes of
// the SHA-256 of `octets`, as 24 lower-case hexadecimal characters.
std::string empreinte_courte(std::span<const std::uint8_t> octets);

}  // namespace orvath::coeur::pont
