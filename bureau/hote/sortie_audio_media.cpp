#include "bureau/hote/sortie_audio_media.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace orvath::bureau {

void sortie_audio_media(EtatSortieAudio& etat, std::span<float> sortie,
                        std::uint16_t canaux_sortie, std::uint32_t frequence_sortie) {
  // 1. Drain without waiting; note a closed channel.
  bool ferme = false;
  for (;;) {
    auto morceau = etat.reception.essayer();
    if (!morceau) {
      ferme = etat.reception.ferme();
      break;
    }
    etat.tampon.insert(etat.tampon.end(), morceau->begin(), morceau->end());
  }

  // 2. The unconsumed samples are contiguous from `debut`.
  const std::size_t canaux = std::max<std::uint16_t>(etat.canaux, 1);
  const std::size_t sorties = std::max<std::uint16_t>(canaux_sortie, 1);
  const float* source = etat.tampon.data() + etat.debut;
  const std::size_t disponibles = (etat.tampon.size() - etat.debut) / canaux;

  if (etat.en_pause) {
    // 3. Silence; the position does not move.
    std::fill(sortie.begin(), sortie.end(), 0.0f);
  } else {
    // 4. Linear resampling.
    const double pas = static_cast<double>(etat.frequence) /
                       static_cast<double>(std::max<std::uint32_t>(frequence_sortie, 1));
    for (std::size_t o = 0; o < sortie.size(); o += sorties) {
      const std::size_t fin = std::min(sortie.size(), o + sorties);
      const double pos = std::max(etat.position, 0.0);
      const auto i = static_cast<std::size_t>(pos);
      if (i + 1 < disponibles) {
        const float f = static_cast<float>(etat.position - static_cast<double>(i));
        const float* a = source + i * canaux;
        const float* b = a + canaux;
        for (std::size_t k = o; k < fin; ++k) {
          const std::size_t c = canaux > 1 ? (k - o) % canaux : 0;
          sortie[k] = a[c] + (b[c] - a[c]) * f;
        }
        etat.position += pas;
      } else {
        std::fill(sortie.begin() + static_cast<std::ptrdiff_t>(o),
                  sortie.begin() + static_cast<std::ptrdiff_t>(fin), 0.0f);
      }
    }
  }

  // 5. Consume the frames passed over.
  const double entier = std::floor(std::max(etat.position, 0.0));
  const std::size_t n = std::min(static_cast<std::size_t>(entier), disponibles);
  etat.debut += n * canaux;
  etat.position -= static_cast<double>(n);
  etat.joues += n;
  // Keep the buffer from growing: move the rest to the front once the
  // consumed part is the larger one.
  if (etat.debut > 0 && etat.debut * 2 >= etat.tampon.size()) {
    etat.tampon.erase(etat.tampon.begin(),
                      etat.tampon.begin() + static_cast<std::ptrdiff_t>(etat.debut));
    etat.debut = 0;
  }

  // 6. The end of the sound.
  const std::size_t restantes = (etat.tampon.size() - etat.debut) / canaux;
  if (ferme && restantes < 2) etat.fini = true;
}

}  // namespace orvath::bureau
