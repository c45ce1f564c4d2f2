#pragma once

// The shared sound player: one process-wide slot that any screen uses to
// play a voice message, an audio attachment or a sound under an
// identifier. Starting a sound replaces what plays; a finished sound keeps
// the slot until someone looks at it (`est_en_lecture`), stops it or
// replaces it.
//
//   lecteur_partage().basculer_lecture(id, chemin);   // play, pause, resume or restart
//   if (auto etat = lecteur_partage().est_en_lecture(id)) dessiner(etat->fraction);
//
// Thread-safe. The slot's lock is always taken before a playback's.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "bureau/medias/son.hpp"

namespace orvath::bureau::medias {

// What plays and how far, shared between the slot and the output.
struct EtatDeLecture {
  std::shared_ptr<const Son> son;
  double position = 0.0;  // frames of `son` played
  bool en_pause = false;
};

struct ProgressionDeLecture {
  std::mutex verrou;  // "progression de la lecture"
  EtatDeLecture etat;
};

// The output's fill: silence while paused or once the sound is over;
// otherwise each output frame interpolates between frame ⌊position⌋ and the
// next (the last repeats), output channel k taking source channel k modulo
// the source's count; the position grows by the sound's rate ÷ the
// device's rate. The caller holds the progression's lock.
void remplir_lecture(EtatDeLecture& etat, std::span<float> sortie, std::uint16_t canaux, std::uint32_t frequence);

struct EtatDuLecteur {
  bool en_lecture = false;  // not paused
  double fraction = 0.0;    // 0..1
};

class LecteurPartage {
 public:
  // Starts the output of a progression; the returned handle stops it when
  // dropped. The program's opens a stream of the sound server.
  using DemarrerSortie =
      std::function<std::expected<std::shared_ptr<void>, std::string>(std::shared_ptr<ProgressionDeLecture>)>;

  explicit LecteurPartage(DemarrerSortie demarrer) : demarrer_(std::move(demarrer)) {}

  // Stops what plays and starts `son` under `identifiant` from its start.
  std::expected<void, std::string> jouer_son(const std::string& identifiant, std::shared_ptr<const Son> son);
  // Nothing when another identifier (or nothing) holds the slot; a finished
  // sound empties the slot and answers nothing.
  std::optional<EtatDuLecteur> est_en_lecture(std::string_view identifiant);
  void arreter_lecture();
  // The same identifier: pause or resume, or restart a finished sound from
  // its start without decoding again. Another: decode the file (without
  // holding the slot) and play it.
  std::expected<void, std::string> basculer_lecture(const std::string& identifiant, const std::filesystem::path& chemin);
  // The identifier in the slot, if any.
  std::optional<std::string> identifiant_en_lecture();

 private:
  struct Place {
    std::shared_ptr<void> commande;
    std::string identifiant;
    std::shared_ptr<ProgressionDeLecture> progression;
  };
  DemarrerSortie demarrer_;
  std::mutex verrou_;  // "lecteur partagé"
  std::optional<Place> place_;
};

// The program's player, on the sound server's default output.
LecteurPartage& lecteur_partage();

// The output of a progression on the sound server (what the program's
// player starts).
std::expected<std::shared_ptr<void>, std::string> sortie_de_lecture(std::shared_ptr<ProgressionDeLecture> progression);

}  // namespace orvath::bureau::medias
