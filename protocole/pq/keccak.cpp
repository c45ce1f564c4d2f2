#include "protocole/pq/keccak.hpp"

#include <bit>
#include <cassert>
#include <cstring>

#include "protocole/pq/effacement.hpp"
#include "protocole/pq/tours_keccak.hpp"
#include "protocole/pq/voie_calcul.hpp"

namespace orvath::protocole::pq {

namespace {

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

// The round constants of the iota step, from the LFSR (FIPS 202, 3.2.5);
// they must be those the unrolled rounds use.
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

constexpr auto constantes = calculer_constantes();

static_assert(constantes == detail::constantes_keccak);

}  // namespace

namespace {

void permuter_portable(std::uint64_t* etat) noexcept { detail::tours_keccak(etat); }

#if ORVATH_PQ_AVX2
// andn and rorx save about a quarter of the instructions.
ORVATH_CIBLE_BMI void permuter_bmi(std::uint64_t* etat) noexcept { detail::tours_keccak(etat); }
#endif

}  // namespace

void permuter_keccak(EtatKeccak& etat) noexcept {
#if ORVATH_PQ_AVX2
  if (bmi_actif()) {
    permuter_bmi(etat.data());
    return;
  }
#endif
  permuter_portable(etat.data());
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
