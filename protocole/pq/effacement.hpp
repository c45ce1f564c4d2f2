#pragma once

#include <cstddef>
#include <span>

namespace orvath::protocole::pq {

// Overwrites `taille` bytes at `adresse` with zeros in a way the compiler
// may not remove, even when the memory is released right after.
void effacer(void* adresse, std::size_t taille) noexcept;

template <typename T, std::size_t N>
void effacer(std::span<T, N> zone) noexcept {
  effacer(zone.data(), zone.size_bytes());
}

}  // namespace orvath::protocole::pq
