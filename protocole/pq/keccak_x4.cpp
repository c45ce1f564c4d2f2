#include "protocole/pq/keccak_x4.hpp"

#include <bit>
#include <cassert>
#include <cstring>

#include "protocole/pq/effacement.hpp"
#include "protocole/pq/tours_keccak.hpp"
#include "protocole/pq/voie_calcul.hpp"

namespace orvath::protocole::pq {

namespace {

// Four 64-bit lanes, one per stream. The compiler lowers the operations to
// whatever vector unit the function is compiled for.
using Mot4 = std::uint64_t __attribute__((vector_size(32)));

void permuter_portable(Mot4* etat) noexcept { detail::tours_keccak(etat); }

#if ORVATH_PQ_AVX2
ORVATH_CIBLE_AVX2 void permuter_avx2(Mot4* etat) noexcept { detail::tours_keccak(etat); }
#endif

}  // namespace

Shake4x::Shake4x(std::size_t taux) noexcept : taux_(taux) {
  assert(taux > 0 && taux < 200 && taux % 8 == 0);
}

Shake4x::~Shake4x() { effacer(etat_, sizeof etat_); }

void Shake4x::permuter() noexcept {
  alignas(32) Mot4 v[25];
  static_assert(sizeof v == sizeof etat_);
  std::memcpy(v, etat_, sizeof v);
#if ORVATH_PQ_AVX2
  if (avx2_actif()) {
    permuter_avx2(v);
  } else {
    permuter_portable(v);
  }
#else
  permuter_portable(v);
#endif
  std::memcpy(etat_, v, sizeof v);
  effacer(v, sizeof v);
}

void Shake4x::absorber(const std::array<std::span<const std::uint8_t>, 4>& messages) noexcept {
  for (std::size_t flux = 0; flux < 4; ++flux) {
    const auto& m = messages[flux];
    assert(m.size() < taux_);
    for (std::size_t i = 0; i < m.size(); ++i) {
      etat_[i / 8][flux] ^= std::uint64_t{m[i]} << (8 * (i % 8));
    }
    // SHAKE suffix 1111 then the first bit of pad10*1; the last bit at the
    // end of the block.
    etat_[m.size() / 8][flux] ^= std::uint64_t{0x1F} << (8 * (m.size() % 8));
    etat_[(taux_ - 1) / 8][flux] ^= std::uint64_t{0x80} << (8 * ((taux_ - 1) % 8));
  }
}

void Shake4x::extraire_bloc(const std::array<std::uint8_t*, 4>& sorties) noexcept {
  // The first permutation closes the absorption; each later one gives the
  // next block.
  permuter();
  for (std::size_t flux = 0; flux < 4; ++flux) {
    std::uint8_t* sortie = sorties[flux];
    for (std::size_t mot = 0; mot < taux_ / 8; ++mot) {
      const std::uint64_t v = etat_[mot][flux];
      if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(sortie + 8 * mot, &v, 8);
      } else {
        for (int o = 0; o < 8; ++o) sortie[8 * mot + o] = static_cast<std::uint8_t>(v >> (8 * o));
      }
    }
  }
}

}  // namespace orvath::protocole::pq
