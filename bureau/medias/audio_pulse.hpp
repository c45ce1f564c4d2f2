#pragma once

// The one layer between the program and the sound server (PulseAudio, or
// PipeWire's PulseAudio service): an output stream that asks a fill
// function for interleaved 32-bit float samples, and a capture stream that
// hands them to a receive function. Both functions run on the stream's own
// thread, never on the caller's; they must not wait. Every sound of the
// program goes through it: the shared sound player, a video's sound, the
// ringtone, the microphone.
//
//   auto sortie = FluxAudio::ouvrir_sortie([&](std::span<float> s, auto canaux, auto frequence) {
//     remplir_sonnerie(lecteur, s, canaux, frequence);
//   });
//   // ... dropping `sortie` stops the sound.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace orvath::bureau::medias {

using RemplissageAudio = std::function<void(std::span<float> sortie, std::uint16_t canaux, std::uint32_t frequence)>;
using ReceptionAudio =
    std::function<void(std::span<const float> entree, std::uint16_t canaux, std::uint32_t frequence)>;

struct OptionsDeFlux {
  std::optional<std::string> appareil;  // none: the server's default
  std::uint32_t frequence = 48000;
  std::uint16_t canaux = 2;
  std::string nom = "Orvath";
};

class FluxAudio {
 public:
  // The error text of the server or the device: "la sortie du son ne
  // s'ouvre pas ({})".
  static std::expected<std::unique_ptr<FluxAudio>, std::string> ouvrir_sortie(RemplissageAudio remplir,
                                                                              OptionsDeFlux options = {});
  // "Le micro ne s'ouvre pas ({})." when the server or the device cannot be
  // had, "Le micro ne démarre pas ({})." when the stream cannot start.
  static std::expected<std::unique_ptr<FluxAudio>, std::string> ouvrir_capture(ReceptionAudio recevoir,
                                                                              OptionsDeFlux options = {});
  ~FluxAudio();
  FluxAudio(const FluxAudio&) = delete;
  FluxAudio& operator=(const FluxAudio&) = delete;

  std::uint32_t frequence() const;
  std::uint16_t canaux() const;

  struct Interne;

 private:
  explicit FluxAudio(std::unique_ptr<Interne> interne);
  std::unique_ptr<Interne> interne_;
};

}  // namespace orvath::bureau::medias
