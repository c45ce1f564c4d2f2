#pragma once

// The microphone of voice messages: the body of the capture thread, which
// fills a shared buffer with mono samples (each the mean of a frame's
// channels) and one level per 50 ms, for at most 300 seconds. With the
// simulated microphone it makes a warbling 330 Hz tone instead, for
// machines and tests without a microphone.
//
//   auto tampon = std::make_shared<TamponVocal>();
//   lancer_fil("orvath-micro", pile, [=] { capturer_micro(signaler, tampon, arret, false); });

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "bureau/medias/audio_pulse.hpp"

namespace orvath::bureau::medias {

struct TamponVocal {
  std::mutex verrou;  // "tampon vocal"
  std::vector<float> echantillons;
  std::vector<float> bloc;
  std::vector<float> niveaux;
  std::uint32_t frequence = 0;
};

inline constexpr std::uint32_t secondes_max_d_enregistrement = 300;

// Appends mono samples under the buffer's lock, within the 300-second cap,
// a level min(√(largest |sample| of the block) × 1.3, 1) each time the
// block holds ⌊frequence ÷ 20⌋ samples (1 when that is under 2).
void ajouter_au_tampon(TamponVocal& tampon, std::span<const float> mono);

// Reports its start through `depart` (success, or "Le micro ne s'ouvre pas
// ({}).", "Le micro ne démarre pas ({})."), then captures until `arret` is
// raised, checking it every 20 ms.
void capturer_micro(std::function<void(std::expected<void, std::string>)> depart, std::shared_ptr<TamponVocal> tampon,
                    std::shared_ptr<std::atomic<bool>> arret, bool micro_simule, OptionsDeFlux options = {});

}  // namespace orvath::bureau::medias
