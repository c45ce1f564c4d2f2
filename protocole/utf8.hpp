// UTF-8 checks of received texts: well-formed per RFC 3629 (no overlong
// forms, no surrogates, nothing above U+10FFFF).
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "protocole/canon.hpp"

namespace orvath::protocole {

bool est_utf8(VueOctets octets) noexcept;

// The number of Unicode scalar values of well-formed UTF-8; none otherwise.
std::optional<std::size_t> nombre_de_scalaires(VueOctets octets) noexcept;

inline std::string_view texte_de(VueOctets octets) noexcept {
  return {reinterpret_cast<const char*>(octets.data()), octets.size()};
}

}  // namespace orvath::protocole
