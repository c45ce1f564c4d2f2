// UTF-8 checks of received texts, over byte strings: well-formed per
// RFC 3629 (no overlong forms, no surrogates, nothing above U+10FFFF), by
// the data layer's one validation (donnees/utf8.hpp).
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "donnees/utf8.hpp"
#include "protocole/canon.hpp"

namespace orvath::protocole {

inline std::string_view texte_de(VueOctets octets) noexcept {
  return {reinterpret_cast<const char*>(octets.data()), octets.size()};
}

inline bool est_utf8(VueOctets octets) noexcept { return donnees::est_utf8_valide(texte_de(octets)); }

// The number of Unicode scalar values of well-formed UTF-8; none otherwise.
inline std::optional<std::size_t> nombre_de_scalaires(VueOctets octets) noexcept {
  return donnees::nombre_de_scalaires(texte_de(octets));
}

}  // namespace orvath::protocole
