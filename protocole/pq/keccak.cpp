#include "protocole/pq/keccak.hpp"

#include <bit>
#include <cassert>
#include <cstring>

#include "protocole/pq/effacement.hpp"

namespace orvath::protocole::pq {

namespace {

// Rotation offsets of the rho step, from the walk (x, y) -> (y, 2x + 3y)
// starting at (1, 0), offset (t + 1)(t + 2) / 2 at step t.
constexpr std::array<int, 25> calculer_rotations() {
  std::array<int, 25> r{};
  int x = 1;
  int y = 0;
  for (int t = 0; t < 24; ++t) {
    r[x + 5 * y] = ((t + 1) * (t + 2) / 2) % 64;
    const int nx = y;
    const int ny = (2 * x + 3 * y) % 5;
    x = nx;
    y = ny;
  }
  return r;
}

// Destination of lane i by the pi step: (x, y) goes to (y, 2x + 3y).
constexpr std::array<int, 25> calculer_destinations() {
  std::array<int, 25> d{};
  for (int x = 0; x < 5; ++x) {
    for (int y = 0; y < 5; ++y) {
      d[x + 5 * y] = y + 5 * ((2 * x + 3 * y) % 5);
    }
  }
  return d;
}

// Output bit t of the degree-8 LFSR that defines the round constants.
constexpr bool bit_lfsr(int t) {
  if (t % 255 == 0) {
    return true;
  }
  // Bit i of r is R[i]; R starts as 10000000, that is R[0] = 1.
  unsigned r = 0x01;
  for (int i = 1; i <= t % 255; ++i) {
    r <<= 1;  // R = 0 || R
    const unsigned r8 = (r >> 8) & 1;
    r ^= r8;            // R[0] ^= R[8]
    r ^= r8 << 4;       // R[4] ^= R[8]
    r ^= r8 << 5;       // R[5] ^= R[8]
    r ^= r8 << 6;       // R[6] ^= R[8]
    r &= 0xFF;
  }
  return (r & 1) != 0;
}

constexpr std::array<std::uint64_t, 24> calculer_constantes() {
  std::array<std::uint64_t, 24> rc{};
  for (int ir = 0; ir < 24; ++ir) {
    std::uint64_t c = 0;
    for (int j = 0; j <= 6; ++j) {
      if (bit_lfsr(j + 7 * ir)) {
        c |= std::uint64_t{1} << ((1 << j) - 1);
      }
    }
    rc[ir] = c;
  }
  return rc;
}

constexpr auto rotations = calculer_rotations();
constexpr auto destinations = calculer_destinations();
constexpr auto constantes = calculer_constantes();

static_assert(constantes[0] == 0x0000000000000001ULL);
static_assert(constantes[23] == 0x8000000080008008ULL);
static_assert(rotations[1] == 1 && rotations[24] == 14);

}  // namespace

// Written out lane by lane from the rotation and destination tables above
// (theta, then rho and pi together, chi, iota).
void permuter_keccak(EtatKeccak& etat) noexcept {
  // Lanes a00..a24 (index x + 5y) and e00..e24 for the round after; two
  // rounds a turn, so the state never moves between the two sets.
  std::uint64_t a00 = etat[0], a01 = etat[1], a02 = etat[2], a03 = etat[3], a04 = etat[4], a05 = etat[5], a06 = etat[6], a07 = etat[7], a08 = etat[8], a09 = etat[9], a10 = etat[10], a11 = etat[11], a12 = etat[12], a13 = etat[13], a14 = etat[14], a15 = etat[15], a16 = etat[16], a17 = etat[17], a18 = etat[18], a19 = etat[19], a20 = etat[20], a21 = etat[21], a22 = etat[22], a23 = etat[23], a24 = etat[24];
  std::uint64_t e00, e01, e02, e03, e04, e05, e06, e07, e08, e09, e10, e11, e12, e13, e14, e15, e16, e17, e18, e19, e20, e21, e22, e23, e24;
  std::uint64_t b00, b01, b02, b03, b04, b05, b06, b07, b08, b09, b10, b11, b12, b13, b14, b15, b16, b17, b18, b19, b20, b21, b22, b23, b24;
  std::uint64_t c0, c1, c2, c3, c4, d0, d1, d2, d3, d4;
  for (int tour = 0; tour < 24; tour += 2) {
    c0 = a00 ^ a05 ^ a10 ^ a15 ^ a20;
    c1 = a01 ^ a06 ^ a11 ^ a16 ^ a21;
    c2 = a02 ^ a07 ^ a12 ^ a17 ^ a22;
    c3 = a03 ^ a08 ^ a13 ^ a18 ^ a23;
    c4 = a04 ^ a09 ^ a14 ^ a19 ^ a24;
    d0 = c4 ^ std::rotl(c1, 1);
    d1 = c0 ^ std::rotl(c2, 1);
    d2 = c1 ^ std::rotl(c3, 1);
    d3 = c2 ^ std::rotl(c4, 1);
    d4 = c3 ^ std::rotl(c0, 1);
    b00 = a00 ^ d0;
    b10 = std::rotl(a01 ^ d1, 1);
    b20 = std::rotl(a02 ^ d2, 62);
    b05 = std::rotl(a03 ^ d3, 28);
    b15 = std::rotl(a04 ^ d4, 27);
    b16 = std::rotl(a05 ^ d0, 36);
    b01 = std::rotl(a06 ^ d1, 44);
    b11 = std::rotl(a07 ^ d2, 6);
    b21 = std::rotl(a08 ^ d3, 55);
    b06 = std::rotl(a09 ^ d4, 20);
    b07 = std::rotl(a10 ^ d0, 3);
    b17 = std::rotl(a11 ^ d1, 10);
    b02 = std::rotl(a12 ^ d2, 43);
    b12 = std::rotl(a13 ^ d3, 25);
    b22 = std::rotl(a14 ^ d4, 39);
    b23 = std::rotl(a15 ^ d0, 41);
    b08 = std::rotl(a16 ^ d1, 45);
    b18 = std::rotl(a17 ^ d2, 15);
    b03 = std::rotl(a18 ^ d3, 21);
    b13 = std::rotl(a19 ^ d4, 8);
    b14 = std::rotl(a20 ^ d0, 18);
    b24 = std::rotl(a21 ^ d1, 2);
    b09 = std::rotl(a22 ^ d2, 61);
    b19 = std::rotl(a23 ^ d3, 56);
    b04 = std::rotl(a24 ^ d4, 14);
    e00 = b00 ^ (~b01 & b02);
    e01 = b01 ^ (~b02 & b03);
    e02 = b02 ^ (~b03 & b04);
    e03 = b03 ^ (~b04 & b00);
    e04 = b04 ^ (~b00 & b01);
    e05 = b05 ^ (~b06 & b07);
    e06 = b06 ^ (~b07 & b08);
    e07 = b07 ^ (~b08 & b09);
    e08 = b08 ^ (~b09 & b05);
    e09 = b09 ^ (~b05 & b06);
    e10 = b10 ^ (~b11 & b12);
    e11 = b11 ^ (~b12 & b13);
    e12 = b12 ^ (~b13 & b14);
    e13 = b13 ^ (~b14 & b10);
    e14 = b14 ^ (~b10 & b11);
    e15 = b15 ^ (~b16 & b17);
    e16 = b16 ^ (~b17 & b18);
    e17 = b17 ^ (~b18 & b19);
    e18 = b18 ^ (~b19 & b15);
    e19 = b19 ^ (~b15 & b16);
    e20 = b20 ^ (~b21 & b22);
    e21 = b21 ^ (~b22 & b23);
    e22 = b22 ^ (~b23 & b24);
    e23 = b23 ^ (~b24 & b20);
    e24 = b24 ^ (~b20 & b21);
    e00 ^= constantes[tour];
    c0 = e00 ^ e05 ^ e10 ^ e15 ^ e20;
    c1 = e01 ^ e06 ^ e11 ^ e16 ^ e21;
    c2 = e02 ^ e07 ^ e12 ^ e17 ^ e22;
    c3 = e03 ^ e08 ^ e13 ^ e18 ^ e23;
    c4 = e04 ^ e09 ^ e14 ^ e19 ^ e24;
    d0 = c4 ^ std::rotl(c1, 1);
    d1 = c0 ^ std::rotl(c2, 1);
    d2 = c1 ^ std::rotl(c3, 1);
    d3 = c2 ^ std::rotl(c4, 1);
    d4 = c3 ^ std::rotl(c0, 1);
    b00 = e00 ^ d0;
    b10 = std::rotl(e01 ^ d1, 1);
    b20 = std::rotl(e02 ^ d2, 62);
    b05 = std::rotl(e03 ^ d3, 28);
    b15 = std::rotl(e04 ^ d4, 27);
    b16 = std::rotl(e05 ^ d0, 36);
    b01 = std::rotl(e06 ^ d1, 44);
    b11 = std::rotl(e07 ^ d2, 6);
    b21 = std::rotl(e08 ^ d3, 55);
    b06 = std::rotl(e09 ^ d4, 20);
    b07 = std::rotl(e10 ^ d0, 3);
    b17 = std::rotl(e11 ^ d1, 10);
    b02 = std::rotl(e12 ^ d2, 43);
    b12 = std::rotl(e13 ^ d3, 25);
    b22 = std::rotl(e14 ^ d4, 39);
    b23 = std::rotl(e15 ^ d0, 41);
    b08 = std::rotl(e16 ^ d1, 45);
    b18 = std::rotl(e17 ^ d2, 15);
    b03 = std::rotl(e18 ^ d3, 21);
    b13 = std::rotl(e19 ^ d4, 8);
    b14 = std::rotl(e20 ^ d0, 18);
    b24 = std::rotl(e21 ^ d1, 2);
    b09 = std::rotl(e22 ^ d2, 61);
    b19 = std::rotl(e23 ^ d3, 56);
    b04 = std::rotl(e24 ^ d4, 14);
    a00 = b00 ^ (~b01 & b02);
    a01 = b01 ^ (~b02 & b03);
    a02 = b02 ^ (~b03 & b04);
    a03 = b03 ^ (~b04 & b00);
    a04 = b04 ^ (~b00 & b01);
    a05 = b05 ^ (~b06 & b07);
    a06 = b06 ^ (~b07 & b08);
    a07 = b07 ^ (~b08 & b09);
    a08 = b08 ^ (~b09 & b05);
    a09 = b09 ^ (~b05 & b06);
    a10 = b10 ^ (~b11 & b12);
    a11 = b11 ^ (~b12 & b13);
    a12 = b12 ^ (~b13 & b14);
    a13 = b13 ^ (~b14 & b10);
    a14 = b14 ^ (~b10 & b11);
    a15 = b15 ^ (~b16 & b17);
    a16 = b16 ^ (~b17 & b18);
    a17 = b17 ^ (~b18 & b19);
    a18 = b18 ^ (~b19 & b15);
    a19 = b19 ^ (~b15 & b16);
    a20 = b20 ^ (~b21 & b22);
    a21 = b21 ^ (~b22 & b23);
    a22 = b22 ^ (~b23 & b24);
    a23 = b23 ^ (~b24 & b20);
    a24 = b24 ^ (~b20 & b21);
    a00 ^= constantes[tour + 1];
  }
  etat[0] = a00;
  etat[1] = a01;
  etat[2] = a02;
  etat[3] = a03;
  etat[4] = a04;
  etat[5] = a05;
  etat[6] = a06;
  etat[7] = a07;
  etat[8] = a08;
  etat[9] = a09;
  etat[10] = a10;
  etat[11] = a11;
  etat[12] = a12;
  etat[13] = a13;
  etat[14] = a14;
  etat[15] = a15;
  etat[16] = a16;
  etat[17] = a17;
  etat[18] = a18;
  etat[19] = a19;
  etat[20] = a20;
  etat[21] = a21;
  etat[22] = a22;
  etat[23] = a23;
  etat[24] = a24;
}

EpongeKeccak::EpongeKeccak(std::size_t taux, std::uint8_t suffixe) noexcept
    : taux_(taux), suffixe_(suffixe) {
  assert(taux > 0 && taux < 200 && taux % 8 == 0);
}

EpongeKeccak::~EpongeKeccak() { effacer(etat_.data(), sizeof etat_); }

void EpongeKeccak::reinitialiser() noexcept {
  effacer(etat_.data(), sizeof etat_);
  position_ = 0;
  en_extraction_ = false;
}

namespace {

// XORs bytes into the state from byte offset `debut`, lanes read as
// little-endian words whatever the host order.
void xor_octets(EtatKeccak& etat, std::size_t debut, const std::uint8_t* octets,
                std::size_t n) noexcept {
  if constexpr (std::endian::native == std::endian::little) {
    auto* cible = reinterpret_cast<unsigned char*>(etat.data()) + debut;
    std::size_t i = 0;
    // Whole words when aligned on a lane.
    if (debut % 8 == 0) {
      for (; i + 8 <= n; i += 8) {
        std::uint64_t mot;
        std::memcpy(&mot, octets + i, 8);
        etat[(debut + i) / 8] ^= mot;
      }
    }
    for (; i < n; ++i) {
      cible[i] ^= octets[i];
    }
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t p = debut + i;
      etat[p / 8] ^= std::uint64_t{octets[i]} << (8 * (p % 8));
    }
  }
}

void lire_octets(const EtatKeccak& etat, std::size_t debut, std::uint8_t* sortie,
                 std::size_t n) noexcept {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(sortie, reinterpret_cast<const unsigned char*>(etat.data()) + debut, n);
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t p = debut + i;
      sortie[i] = static_cast<std::uint8_t>(etat[p / 8] >> (8 * (p % 8)));
    }
  }
}

}  // namespace

void EpongeKeccak::absorber(std::span<const std::uint8_t> donnees) noexcept {
  assert(!en_extraction_);
  const std::uint8_t* p = donnees.data();
  std::size_t reste = donnees.size();
  while (reste > 0) {
    const std::size_t n = std::min(reste, taux_ - position_);
    xor_octets(etat_, position_, p, n);
    position_ += n;
    p += n;
    reste -= n;
    if (position_ == taux_) {
      permuter_keccak(etat_);
      position_ = 0;
    }
  }
}

void EpongeKeccak::terminer_absorption() noexcept {
  const std::uint8_t suffixe = suffixe_;
  xor_octets(etat_, position_, &suffixe, 1);
  const std::uint8_t fin = 0x80;
  xor_octets(etat_, taux_ - 1, &fin, 1);
  permuter_keccak(etat_);
  position_ = 0;
  en_extraction_ = true;
}

void EpongeKeccak::extraire(std::span<std::uint8_t> sortie) noexcept {
  if (!en_extraction_) {
    terminer_absorption();
  }
  std::uint8_t* p = sortie.data();
  std::size_t reste = sortie.size();
  while (reste > 0) {
    if (position_ == taux_) {
      permuter_keccak(etat_);
      position_ = 0;
    }
    const std::size_t n = std::min(reste, taux_ - position_);
    lire_octets(etat_, position_, p, n);
    position_ += n;
    p += n;
    reste -= n;
  }
}

}  // namespace orvath::protocole::pq
