#include "coeur/fil/erreur_fatale.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "coeur/fil/fil_nomme.hpp"

namespace orvath::coeur {

namespace {

void ecrire_tout(std::string_view octets) noexcept {
  while (!octets.empty()) {
    ssize_t ecrits = ::write(STDERR_FILENO, octets.data(), octets.size());
    if (ecrits < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (ecrits == 0) return;
    octets.remove_prefix(static_cast<std::size_t>(ecrits));
  }
}

}  // namespace

void erreur_fatale(std::string_view texte, std::string_view cause) noexcept {
  // One write for the whole report, so that reports of two threads failing
  // at once do not interleave within a line.
  std::string rapport;
  try {
    rapport.reserve(texte.size() + cause.size() + 64);
    rapport += "erreur fatale : ";
    rapport += texte;
    if (!cause.empty()) {
      rapport += " : ";
      rapport += cause;
    }
    const std::string_view fil = nom_du_fil_courant();
    if (!fil.empty()) {
      rapport += " (fil ";
      rapport += fil;
      rapport += ")";
    }
    rapport += '\n';
    ecrire_tout(rapport);
  } catch (...) {
    // Out of memory while reporting: say what we can without allocating.
    ecrire_tout("erreur fatale : ");
    ecrire_tout(texte);
    ecrire_tout("\n");
  }
  std::abort();
}

}  // namespace orvath::coeur
