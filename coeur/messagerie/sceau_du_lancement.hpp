#pragma once
// The local seal that the core's start makes over the data folder: the
// store's sealer, with its keys read from the system's secret vault, and
// the one sealing pass that the start runs on the thread "orvath-scelle"
// (it finishes an interrupted key change, then seals the plain files).

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "coeur/demarrage.hpp"
#include "coeur/messagerie/changement_de_cle_locale.hpp"
#include "coeur/messagerie/sceau_local.hpp"

namespace orvath::coeur {

// The storage keys kept in the vault. The current key is created (32
// random bytes, written and read back) only when none is stored and no
// file under the roots is sealed: a missing key with sealed files is
// reported, once per process, and never replaced, so that those files are
// not orphaned under a new key.
class ClesDuCoffre final : public SourceDesClesDuStockage {
 public:
  ClesDuCoffre(std::shared_ptr<CoffreDuStockage> coffre, std::vector<std::filesystem::path> racines);
  std::expected<protocole::Octets, ErreurDuSceau> cle_courante() override;
  std::expected<std::optional<protocole::Octets>, ErreurDuSceau> cle_suivante() override;

 private:
  std::shared_ptr<CoffreDuStockage> coffre_;
  std::vector<std::filesystem::path> racines_;
  std::mutex orphelins_mutex_;  // "orphelins"
  std::optional<bool> orphelins_;
};

// The sealer over `dossier` and its sealing pass; `journal` writes one line
// to the core host's journal.
SceauDuLancement preparer_sceau_du_lancement(const std::filesystem::path& dossier,
                                             std::shared_ptr<CoffreDuStockage> coffre,
                                             std::function<void(std::string)> journal);

}  // namespace orvath::coeur
