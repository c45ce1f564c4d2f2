#include "cadriciel/gpu/suivi_erreurs.hpp"

namespace orvath::cadriciel::gpu {

void SuiviErreurs::empiler(TypeErreur filtre) {
  std::lock_guard garde(verrou_);
  portees_.push_back({filtre, std::nullopt});
}

std::expected<std::optional<ErreurGpu>, ErreurGpu> SuiviErreurs::depiler() {
  std::lock_guard garde(verrou_);
  if (portees_.empty()) {
    return std::unexpected(ErreurGpu{TypeErreur::validation, "aucune portée d'erreurs ouverte"});
  }
  auto erreur = std::move(portees_.back().erreur);
  portees_.pop_back();
  return erreur;
}

void SuiviErreurs::signaler(ErreurGpu erreur) {
  if (perdu_.load()) return;
  RappelErreur rappel;
  {
    std::lock_guard garde(verrou_);
    for (auto it = portees_.rbegin(); it != portees_.rend(); ++it) {
      if (it->filtre == erreur.type) {
        if (!it->erreur) it->erreur = std::move(erreur);
        return;
      }
    }
    rappel = rappel_erreur_;
  }
  if (rappel) rappel(erreur);
}

void SuiviErreurs::sur_non_capturee(RappelErreur rappel) {
  std::lock_guard garde(verrou_);
  rappel_erreur_ = std::move(rappel);
}

void SuiviErreurs::sur_perte(RappelPerte rappel) {
  std::lock_guard garde(verrou_);
  rappel_perte_ = std::move(rappel);
}

void SuiviErreurs::perdre(RaisonPerte raison, const std::string& message) {
  if (perdu_.exchange(true)) return;
  RappelPerte rappel;
  {
    std::lock_guard garde(verrou_);
    rappel = rappel_perte_;
  }
  if (rappel) rappel(raison, message);
}

}  // namespace orvath::cadriciel::gpu
