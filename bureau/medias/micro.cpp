#include "bureau/medias/micro.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

namespace orvath::bureau::medias {

void ajouter_au_tampon(TamponVocal& t, std::span<const float> mono) {
  std::lock_guard garde(t.verrou);
  const std::size_t plafond = std::size_t{t.frequence} * secondes_max_d_enregistrement;
  std::size_t taille_du_bloc = t.frequence / 20;
  if (taille_du_bloc < 2) taille_du_bloc = 1;
  for (const float e : mono) {
    if (t.echantillons.size() >= plafond) return;
    t.echantillons.push_back(e);
    t.bloc.push_back(e);
    if (t.bloc.size() >= taille_du_bloc) {
      float m = 0.0f;
      for (const float b : t.bloc)
        if (!std::isnan(b)) m = std::max(m, std::abs(b));
      t.niveaux.push_back(std::min(std::sqrt(m) * 1.3f, 1.0f));
      t.bloc.clear();
    }
  }
}

void capturer_micro(std::function<void(std::expected<void, std::string>)> depart, std::shared_ptr<TamponVocal> tampon,
                    std::shared_ptr<std::atomic<bool>> arret, bool micro_simule, OptionsDeFlux options) {
  using namespace std::chrono_literals;
  if (micro_simule) {
    constexpr std::uint32_t frequence = 44100;
    {
      std::lock_guard garde(tampon->verrou);
      tampon->frequence = frequence;
    }
    depart({});
    std::uint64_t indice = 0;
    std::vector<float> morceau(2205);
    while (!arret->load()) {
      for (float& e : morceau) {
        const double t = static_cast<double>(indice++) / frequence;
        e = static_cast<float>((std::abs(std::sin(3.1 * t)) * 0.2 + 0.25) * std::sin(2 * std::numbers::pi * 330 * t));
      }
      ajouter_au_tampon(*tampon, morceau);
      std::this_thread::sleep_for(50ms);
    }
    return;
  }
  // The stream gives the rate asked for (the server converts).
  {
    std::lock_guard garde(tampon->verrou);
    tampon->frequence = options.frequence;
  }
  auto flux = FluxAudio::ouvrir_capture(
      [tampon](std::span<const float> entree, std::uint16_t canaux, std::uint32_t) {
        const std::size_t c = canaux == 0 ? 1 : canaux;
        std::vector<float> mono(entree.size() / c);
        for (std::size_t i = 0; i < mono.size(); ++i) {
          float somme = 0.0f;
          for (std::size_t k = 0; k < c; ++k) somme += entree[i * c + k];
          mono[i] = somme / static_cast<float>(c);
        }
        ajouter_au_tampon(*tampon, mono);
      },
      std::move(options));
  if (!flux) {
    depart(std::unexpected(flux.error()));
    return;
  }
  depart({});
  while (!arret->load()) std::this_thread::sleep_for(20ms);
}

}  // namespace orvath::bureau::medias
