#include "protocole/aleatoire.hpp"

#include <openssl/rand.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace orvath::protocole {
namespace {

SourceAleatoireSysteme source_systeme;
thread_local SourceAleatoire* source_courante = nullptr;

}  // namespace

void SourceAleatoireSysteme::remplir(std::span<std::uint8_t> sortie) {
  while (!sortie.empty()) {
    const std::size_t morceau = sortie.size() < INT_MAX ? sortie.size() : INT_MAX;
    if (RAND_bytes(sortie.data(), static_cast<int>(morceau)) != 1) {
      std::fputs("source aléatoire du système indisponible\n", stderr);
      std::abort();
    }
    sortie = sortie.subspan(morceau);
  }
}

SourceAleatoire& source_aleatoire() noexcept {
  return source_courante != nullptr ? *source_courante : source_systeme;
}

SourceAleatoireRemplacee::SourceAleatoireRemplacee(SourceAleatoire& source) noexcept
    : precedente_(source_courante) {
  source_courante = &source;
}

SourceAleatoireRemplacee::~SourceAleatoireRemplacee() { source_courante = precedente_; }

void tirer_octets(std::span<std::uint8_t> sortie) {
  if (!sortie.empty()) source_aleatoire().remplir(sortie);
}

Cle32 tirer_cle() {
  Cle32 cle;
  tirer_octets(cle.modifiable());
  return cle;
}

}  // namespace orvath::protocole
