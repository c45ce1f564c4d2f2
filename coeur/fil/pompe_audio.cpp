#include "coeur/fil/pompe_audio.hpp"

#include <chrono>
#include <vector>

namespace orvath::coeur {

void pompe_audio(fil::CanalBloquant<std::monostate>::Recepteur arret, std::shared_ptr<SourceAudioPartagee> source) {
  using Horloge = std::chrono::steady_clock;
  std::vector<float> tampon(echantillons_par_tick, 0.0f);
  for (;;) {
    const auto maintenant = Horloge::now();
    const auto periode = std::chrono::milliseconds(10);
    std::optional<std::monostate> message;
    bool ferme = false;
    if (maintenant > Horloge::time_point::max() - periode) {
      // No representable deadline: wait without one.
      message = arret.recevoir();
      ferme = !message;
    } else {
      std::tie(message, ferme) = arret.recevoir_jusqu_a(maintenant + periode);
    }
    if (message || ferme) break;
    std::lock_guard garde(source->verrou);
    if (source->source) {
      source->source->remplir(tampon.data(), echantillons_par_tick, canaux_de_la_pompe, frequence_de_la_pompe);
    }
  }
}

}  // namespace orvath::coeur
