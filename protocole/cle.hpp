// Fixed-size secret values that wipe themselves when dropped.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "protocole/canon.hpp"

namespace orvath::protocole {

// Overwrites memory with zeros in a way the compiler cannot drop.
void effacer(std::span<std::uint8_t> memoire) noexcept;

// Compares two byte strings in time that depends only on their length.
bool egal_en_temps_constant(VueOctets a, VueOctets b) noexcept;

// A secret of N bytes (a key, a seed, a shared value). Its bytes are wiped
// when it is dropped or overwritten; copies are independent and each wipes
// itself. Equality runs in constant time.
template <std::size_t N>
class Secret {
 public:
  static constexpr std::size_t taille = N;

  Secret() noexcept : octets_{} {}
  explicit Secret(std::span<const std::uint8_t, N> octets) noexcept {
    for (std::size_t i = 0; i < N; ++i) octets_[i] = octets[i];
  }
  // Absent unless `octets` holds exactly N bytes.
  static std::optional<Secret> depuis(VueOctets octets) noexcept {
    if (octets.size() != N) return std::nullopt;
    return Secret(octets.first<N>());
  }

  Secret(const Secret&) noexcept = default;
  Secret& operator=(const Secret& autre) noexcept {
    if (this != &autre) octets_ = autre.octets_;
    return *this;
  }
  ~Secret() { effacer(octets_); }

  std::uint8_t* data() noexcept { return octets_.data(); }
  const std::uint8_t* data() const noexcept { return octets_.data(); }
  static constexpr std::size_t size() noexcept { return N; }
  std::span<std::uint8_t, N> modifiable() noexcept { return octets_; }
  std::span<const std::uint8_t, N> vue() const noexcept { return octets_; }
  operator VueOctets() const noexcept { return octets_; }

  friend bool operator==(const Secret& a, const Secret& b) noexcept {
    return egal_en_temps_constant(a.octets_, b.octets_);
  }

 private:
  std::array<std::uint8_t, N> octets_;
};

// A 32-byte key (AES-256, HMAC, transport, file and X25519 secrets).
using Cle32 = Secret<32>;

}  // namespace orvath::protocole
