#pragma once

// The sound device's data callback of the media player: drains the decoded
// chunks (interleaved samples at the file's own rate and channel count)
// into a ring buffer, resamples them linearly to the device's rate, maps
// channels, counts the frames consumed and notes when the sound has run
// out. It runs on the device's thread, never waits on the channel and
// writes the output in place.

#include <cstdint>
#include <span>
#include <vector>

#include "bureau/medias/canal_borne.hpp"

namespace orvath::bureau {

// The video's sound channel (bounded: the decoder waits for the device).
using CanalDeSon = medias::CanalBorne<std::vector<float>>;

struct EtatSortieAudio {
  EtatSortieAudio(CanalDeSon::Recepteur r, std::uint32_t f, std::uint16_t c, bool pause)
      : reception(std::move(r)), frequence(f), canaux(c), en_pause(pause) {}

  CanalDeSon::Recepteur reception;
  // Samples received and not consumed: `tampon` from `debut` on.
  std::vector<float> tampon;
  std::size_t debut = 0;
  // Read position in frames from the first unconsumed frame.
  double position = 0;
  // Frames consumed since creation; divided by `frequence`, the seconds
  // played.
  std::uint64_t joues = 0;
  std::uint32_t frequence = 0;
  std::uint16_t canaux = 0;  // 0 counts as 1
  bool en_pause = false;
  // Set once the channel is closed and fewer than two frames remain; never
  // cleared.
  bool fini = false;
};

// Fills `sortie` completely for a device of `canaux_sortie` channels (0
// counts as 1) at `frequence_sortie` hertz (0 counts as 1). Paused: silence
// and nothing consumed. Otherwise each output frame interpolates between
// source frames i and i + 1 (i the whole part of the position) and the
// position advances by source rate / device rate; without a next frame the
// output frame is silent and the position stays. Output channel k takes
// source channel k modulo the source count (a mono source feeds every
// channel). Then the frames passed over are consumed.
void sortie_audio_media(EtatSortieAudio& etat, std::span<float> sortie,
                        std::uint16_t canaux_sortie, std::uint32_t frequence_sortie);

}  // namespace orvath::bureau
