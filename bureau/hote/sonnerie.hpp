#pragma once

// The ringtone's output: a table of samples recorded at 22,050 Hz on one
// channel, played in a loop without a gap at the device's rate. Runs on the
// audio device's thread; allocates nothing.

#include <cstdint>
#include <span>
#include <vector>

namespace orvath::bureau {

inline constexpr double frequence_de_la_sonnerie = 22050.0;

struct LecteurDeSonnerie {
  std::vector<float> table;
  // Playing position in table samples, kept between calls.
  double position = 0;
};

// Fills the whole buffer: for each output frame, the table sample at the
// position rounded down (modulo the table length) on every channel (or as
// many as remain), then the position advances by 22,050 / rate, modulo the
// table length. No channel or an empty table: zeros. A rate of 0 counts as
// 1.
void remplir_sonnerie(LecteurDeSonnerie& lecteur, std::span<float> sortie, std::uint16_t canaux,
                      std::uint32_t frequence);

}  // namespace orvath::bureau
