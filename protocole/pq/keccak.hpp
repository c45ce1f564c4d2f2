#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace orvath::protocole::pq {

// The Keccak-f[1600] state: 25 lanes of 64 bits, lane (x, y) at x + 5y.
using EtatKeccak = std::array<std::uint64_t, 25>;

// Applies the 24 rounds of Keccak-f[1600] in place.
void permuter_keccak(EtatKeccak& etat) noexcept;

// A Keccak sponge of capacity 1600 - 8 * taux bits with a domain suffix
// (0x1F for SHAKE, 0x06 for SHA-3), absorbed and squeezed in chunks of any
// size. Absorbing after the first squeeze is a programming error. The state
// is wiped when the sponge is dropped, since it may hold secret input.
class EpongeKeccak {
 public:
  EpongeKeccak(std::size_t taux, std::uint8_t suffixe) noexcept;
  ~EpongeKeccak();
  EpongeKeccak(const EpongeKeccak&) = default;
  EpongeKeccak& operator=(const EpongeKeccak&) = default;

  void absorber(std::span<const std::uint8_t> donnees) noexcept;
  // The first call pads the input; later calls continue the output stream.
  void extraire(std::span<std::uint8_t> sortie) noexcept;
  // Back to the empty sponge, as freshly built.
  void reinitialiser() noexcept;

  std::size_t taux() const noexcept { return taux_; }

 private:
  void terminer_absorption() noexcept;

  EtatKeccak etat_{};
  std::size_t taux_;
  std::size_t position_ = 0;
  std::uint8_t suffixe_;
  bool en_extraction_ = false;
};

}  // namespace orvath::protocole::pq
