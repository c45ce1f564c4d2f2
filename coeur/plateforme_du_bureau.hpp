#pragma once

#include <filesystem>
#include <optional>

namespace orvath::coeur {

// The desktop's platform object as the core sees it: shared by every thread
// of the core, so implementations are safe to call concurrently. The core
// host implements it; the operations below are those the core's start and
// master state use (the secret store, device keys, machine identity and the
// journal line join them with the features that use them).
class PlateformeDuBureau {
 public:
  virtual ~PlateformeDuBureau() = default;

  // The core's data folder.
  virtual std::filesystem::path dossier_de_donnees() const = 0;

  // The system's temporary folder as the platform names it; nothing when it
  // names none (the core then uses "/tmp").
  virtual std::optional<std::filesystem::path> dossier_temporaire() const = 0;

  // Set when the core must leave the system temporary folder alone at start.
  virtual bool garder_le_temporaire() const = 0;
};

}  // namespace orvath::coeur
