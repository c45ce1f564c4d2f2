#include "protocole/pq/tirage_aleatoire.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace orvath::protocole::pq {

namespace {

void tirer_du_systeme(std::span<std::uint8_t> sortie) {
  std::size_t rempli = 0;
  while (rempli < sortie.size()) {
    const ssize_t lu = getrandom(sortie.data() + rempli, sortie.size() - rempli, 0);
    if (lu < 0) {
      if (errno == EINTR) {
        continue;
      }
      std::fputs("générateur aléatoire du système indisponible\n", stderr);
      std::abort();
    }
    rempli += static_cast<std::size_t>(lu);
  }
}

}  // namespace

TirageAleatoire tirage_systeme() { return tirer_du_systeme; }

}  // namespace orvath::protocole::pq
