#pragma once

// Four SHAKE sponges run in step: one Keccak-f[1600] permutation call
// advances four independent streams. The samplers of ML-KEM and ML-DSA
// need many short-input streams (matrix entries, noise, masks); grouping
// them by four lets the permutation work on vectors of four lanes, with
// AVX2 when the processor has it and a portable vector form otherwise
// (see voie_calcul.hpp).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace orvath::protocole::pq {

class Shake4x {
 public:
  // taux: 168 for SHAKE128, 136 for SHAKE256.
  explicit Shake4x(std::size_t taux) noexcept;
  ~Shake4x();
  Shake4x(const Shake4x&) = delete;
  Shake4x& operator=(const Shake4x&) = delete;

  // Absorbs one message per stream, each shorter than the rate, and pads
  // them. Called once, before any output.
  void absorber(const std::array<std::span<const std::uint8_t>, 4>& messages) noexcept;
  // The next `taux` bytes of each stream, written to sorties[i].
  void extraire_bloc(const std::array<std::uint8_t*, 4>& sorties) noexcept;

  std::size_t taux() const noexcept { return taux_; }

 private:
  void permuter() noexcept;

  alignas(32) std::uint64_t etat_[25][4] = {};
  std::size_t taux_;
};

}  // namespace orvath::protocole::pq
