#include "kit/siphash.hpp"

#include <bit>
#include <cstring>

namespace orvath::kit {

namespace {

struct Etat {
  std::uint64_t v0, v1, v2, v3;
  void tour() {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }
};

std::uint64_t lire_le(const std::uint8_t* p) {
  std::uint64_t m = 0;
  for (int i = 7; i >= 0; --i) m = (m << 8) | p[i];
  return m;
}

}  // namespace

std::uint64_t siphash13(std::span<const std::uint8_t> octets, std::uint64_t k0, std::uint64_t k1) {
  Etat e{k0 ^ 0x736f6d6570736575ull, k1 ^ 0x646f72616e646f6dull, k0 ^ 0x6c7967656e657261ull,
         k1 ^ 0x7465646279746573ull};
  const std::size_t n = octets.size();
  const std::size_t entiers = n / 8 * 8;
  for (std::size_t i = 0; i < entiers; i += 8) {
    const std::uint64_t m = lire_le(octets.data() + i);
    e.v3 ^= m;
    e.tour();
    e.v0 ^= m;
  }
  std::uint64_t b = static_cast<std::uint64_t>(n) << 56;
  for (std::size_t i = 0; i < n - entiers; ++i) b |= static_cast<std::uint64_t>(octets[entiers + i]) << (8 * i);
  e.v3 ^= b;
  e.tour();
  e.v0 ^= b;
  e.v2 ^= 0xff;
  e.tour();
  e.tour();
  e.tour();
  return e.v0 ^ e.v1 ^ e.v2 ^ e.v3;
}

}  // namespace orvath::kit
