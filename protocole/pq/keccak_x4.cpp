#include "protocole/pq/keccak_x4.hpp"

#include <atomic>
#include <cassert>
#include <cstring>

#include "protocole/pq/effacement.hpp"
#include "protocole/pq/tours_keccak.hpp"

namespace orvath::protocole::pq {

namespace {

// Four 64-bit lanes, one per stream. The compiler lowers the operations to
// whatever vector unit the function is compiled for.
using Mot4 = std::uint64_t __attribute__((vector_size(32)));

void permuter_portable(Mot4* etat) noexcept { detail::tours_keccak(etat); }

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) void permuter_avx2(Mot4* etat) noexcept {
  detail::tours_keccak(etat);
}
#endif

std::atomic<bool> portable_impose{false};

bool avx2_present() noexcept {
#if defined(__x86_64__) && defined(__GNUC__)
  static const bool present = __builtin_cpu_supports("avx2");
  return present;
#else
  return false;
#endif
}

}  // namespace

void choisir_voie_keccak_x4(VoieKeccakX4 voie) noexcept {
  portable_impose.store(voie == VoieKeccakX4::Portable, std::memory_order_relaxed);
}

bool keccak_x4_utilise_avx2() noexcept {
  return avx2_present() && !portable_impose.load(std::memory_order_relaxed);
}

Shake4x::Shake4x(std::size_t taux) noexcept : taux_(taux) {
  assert(taux > 0 && taux < 200 && taux % 8 == 0);
}

Shake4x::~Shake4x() { effacer(etat_, sizeof etat_); }

void Shake4x::permuter() noexcept {
  alignas(32) Mot4 v[25];
  static_assert(sizeof v == sizeof etat_);
  std::memcpy(v, etat_, sizeof v);
#if defined(__x86_64__) && defined(__GNUC__)
  if (keccak_x4_utilise_avx2()) {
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
    for (std::size_t i = 0; i < taux_; ++i) {
      sortie[i] = static_cast<std::uint8_t>(etat_[i / 8][flux] >> (8 * (i % 8)));
    }
  }
}

}  // namespace orvath::protocole::pq
