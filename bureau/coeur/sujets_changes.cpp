#include "bureau/coeur/sujets_changes.hpp"

#include <utility>

namespace orvath::bureau {

void SujetsChanges::marquer_sujet(std::string_view sujet) {
  {
    std::lock_guard garde(verrou_);
    if (sujets_.find(sujet) == sujets_.end()) sujets_.emplace(sujet);
  }
  {
    std::lock_guard garde(verrou_reveil_);
    reveil_en_attente_ = true;
  }
  reveil_.notify_one();
}

std::set<std::string, std::less<>> SujetsChanges::prendre() {
  std::lock_guard garde(verrou_);
  return std::exchange(sujets_, {});
}

void SujetsChanges::attendre_reveil() {
  std::unique_lock garde(verrou_reveil_);
  reveil_.wait(garde, [&] { return reveil_en_attente_; });
  reveil_en_attente_ = false;
}

}  // namespace orvath::bureau
