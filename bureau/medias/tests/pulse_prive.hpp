#pragma once
// A private PulseAudio server for the sound tests: started in a temporary
// folder with one null sink "essai" (its monitor "essai.monitor" hears what
// is played), reached through PULSE_SERVER, killed at the end. Under
// CI=true a missing pulseaudio fails the test; elsewhere it skips.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "bureau/medias/ffmpeg.hpp"
#include "bureau/medias/tests/images_d_essai.hpp"
#include "bureau/tests/outils_essai.hpp"

namespace orvath::bureau::medias::essai {

class PulsePrive {
 public:
  PulsePrive() {
    const auto socket = dossier_ / "native";
    const std::string d = dossier_.chemin().string();
    auto enfant = lancer_enfant("/usr/bin/env",
                                {"HOME=" + d, "XDG_RUNTIME_DIR=" + d, "PULSE_RUNTIME_PATH=" + d, "XDG_CONFIG_HOME=" + d,
                                 "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes",
                                 "--use-pid-file=no", "--load=module-null-sink sink_name=essai rate=48000",
                                 "--load=module-native-protocol-unix socket=" + socket.string() + " auth-anonymous=1"},
                                {});
    if (!enfant) {
      erreur_ = enfant.error();
      return;
    }
    serveur_ = std::move(*enfant);
    // Ready once its socket exists; a server that cannot start never
    // makes it.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(socket)) {
      if (std::chrono::steady_clock::now() > limite) {
        erreur_ = "pulseaudio ne démarre pas";
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (const char* ancien = std::getenv("PULSE_SERVER")) ancien_ = ancien;
    ::setenv("PULSE_SERVER", ("unix:" + socket.string()).c_str(), 1);
    pret_ = true;
  }
  ~PulsePrive() {
    if (pret_) {
      if (ancien_) ::setenv("PULSE_SERVER", ancien_->c_str(), 1);
      else ::unsetenv("PULSE_SERVER");
    }
    serveur_.tuer();
  }
  bool pret() const { return pret_; }
  const std::string& erreur() const { return erreur_; }

 private:
  bureau::essai::DossierTemporaire dossier_;
  ProcessusEnfant serveur_;
  bool pret_ = false;
  std::string erreur_ = "pulseaudio absent";
  std::optional<std::string> ancien_;
};

}  // namespace orvath::bureau::medias::essai

#define ORVATH_EXIGER_PULSE(serveur)                                         \
  ::orvath::bureau::medias::essai::PulsePrive serveur;                       \
  if (!serveur.pret()) ORVATH_ABSENT() << serveur.erreur()
