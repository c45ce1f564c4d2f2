#include "protocole/utf8.hpp"

namespace orvath::protocole {

std::optional<std::size_t> nombre_de_scalaires(VueOctets o) noexcept {
  std::size_t n = 0;
  std::size_t i = 0;
  const std::size_t fin = o.size();
  while (i < fin) {
    const std::uint8_t c = o[i];
    if (c < 0x80) {
      ++i;
    } else {
      std::size_t suite;
      std::uint8_t bas = 0x80, haut = 0xBF;
      if (c >= 0xC2 && c <= 0xDF) {
        suite = 1;
      } else if (c >= 0xE0 && c <= 0xEF) {
        suite = 2;
        if (c == 0xE0) bas = 0xA0;
        if (c == 0xED) haut = 0x9F;
      } else if (c >= 0xF0 && c <= 0xF4) {
        suite = 3;
        if (c == 0xF0) bas = 0x90;
        if (c == 0xF4) haut = 0x8F;
      } else {
        return std::nullopt;
      }
      if (fin - i <= suite) return std::nullopt;
      if (o[i + 1] < bas || o[i + 1] > haut) return std::nullopt;
      for (std::size_t k = 2; k <= suite; ++k) {
        if ((o[i + k] & 0xC0) != 0x80) return std::nullopt;
      }
      i += suite + 1;
    }
    ++n;
  }
  return n;
}

bool est_utf8(VueOctets octets) noexcept { return nombre_de_scalaires(octets).has_value(); }

}  // namespace orvath::protocole
