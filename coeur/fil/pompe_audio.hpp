#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <variant>

#include "coeur/fil/canal_bloquant.hpp"

namespace orvath::coeur {

// A source of sound that the pump asks to fill buffers of interleaved
// 32-bit float samples.
class SourceAudio {
 public:
  virtual ~SourceAudio() = default;
  virtual void remplir(float* tampon, std::size_t echantillons, unsigned canaux, unsigned frequence) = 0;
};

// The source shared between the pump and the player that changes it; both
// take the same lock.
struct SourceAudioPartagee {
  std::mutex verrou;
  std::shared_ptr<SourceAudio> source;
};

inline constexpr std::size_t echantillons_par_tick = 960;  // 480 frames of 2 channels
inline constexpr unsigned canaux_de_la_pompe = 2;
inline constexpr unsigned frequence_de_la_pompe = 48000;

// Body of the audio pump thread: every 10 milliseconds (measured after each
// fill, so a slow fill slows the pump and no tick is made up for) asks the
// source to fill 10 ms of stereo audio at 48 kHz into one reused buffer,
// holding the source's lock only during the fill. Ends when a message
// arrives on `arret` or when its sender is gone.
void pompe_audio(fil::CanalBloquant<std::monostate>::Recepteur arret, std::shared_ptr<SourceAudioPartagee> source);

}  // namespace orvath::coeur
