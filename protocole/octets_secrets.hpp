// Byte strings that hold secrets: a vector whose memory is overwritten with
// zeros before it is released, on every reallocation and when dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "protocole/canon.hpp"
#include "protocole/cle.hpp"

namespace orvath::protocole {

template <typename T>
struct AllocateurEffacant {
  using value_type = T;
  AllocateurEffacant() noexcept = default;
  template <typename U>
  AllocateurEffacant(const AllocateurEffacant<U>&) noexcept {}

  T* allocate(std::size_t n) { return std::allocator<T>{}.allocate(n); }
  void deallocate(T* p, std::size_t n) noexcept {
    effacer({reinterpret_cast<std::uint8_t*>(p), n * sizeof(T)});
    std::allocator<T>{}.deallocate(p, n);
  }
  template <typename U>
  friend bool operator==(const AllocateurEffacant&, const AllocateurEffacant<U>&) noexcept {
    return true;
  }
};

// Secret bytes of variable length (chain keys, ratchet secrets, KEM seeds as
// they are read from a record, whatever their length).
using OctetsSecrets = std::vector<std::uint8_t, AllocateurEffacant<std::uint8_t>>;

inline OctetsSecrets secret_depuis(VueOctets octets) {
  return OctetsSecrets(octets.begin(), octets.end());
}

}  // namespace orvath::protocole
