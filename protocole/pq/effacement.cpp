#include "protocole/pq/effacement.hpp"

#include <cstring>

namespace orvath::protocole::pq {

void effacer(void* adresse, std::size_t taille) noexcept {
  if (taille == 0) {
    return;
  }
  std::memset(adresse, 0, taille);
  // The empty assembly statement claims to read the memory, so the stores
  // above stay even though the object dies right after.
  __asm__ __volatile__("" : : "r"(adresse) : "memory");
}

}  // namespace orvath::protocole::pq
