#include "bureau/hote/sonnerie.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvath::bureau {

void remplir_sonnerie(LecteurDeSonnerie& lecteur, std::span<float> sortie, std::uint16_t canaux,
                      std::uint32_t frequence) {
  const std::size_t n = lecteur.table.size();
  if (canaux == 0 || n == 0) {
    std::fill(sortie.begin(), sortie.end(), 0.0f);
    return;
  }
  const double pas = frequence_de_la_sonnerie / static_cast<double>(std::max<std::uint32_t>(frequence, 1));
  const double longueur = static_cast<double>(n);
  std::size_t i = 0;
  while (i < sortie.size()) {
    const double p = std::floor(lecteur.position);
    // Saturating conversion of the rounded-down position.
    std::uint64_t entier = 0;
    if (p >= 18446744073709551615.0) {
      entier = std::numeric_limits<std::uint64_t>::max();
    } else if (p > 0) {
      entier = static_cast<std::uint64_t>(p);
    }
    const float echantillon = lecteur.table[entier % n];
    const std::size_t fin = std::min(sortie.size(), i + canaux);
    for (; i < fin; ++i) sortie[i] = echantillon;
    lecteur.position = std::fmod(lecteur.position + pas, longueur);
  }
}

}  // namespace orvath::bureau
