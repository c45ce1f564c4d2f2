#include "protocole/cle.hpp"

#include <openssl/crypto.h>

namespace orvath::protocole {

void effacer(std::span<std::uint8_t> memoire) noexcept {
  if (!memoire.empty()) OPENSSL_cleanse(memoire.data(), memoire.size());
}

bool egal_en_temps_constant(VueOctets a, VueOctets b) noexcept {
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace orvath::protocole
