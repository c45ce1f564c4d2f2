#pragma once
// A started core for one test, stopped and joined when the test ends.

#include <memory>

#include "coeur/maitre.hpp"

namespace orvath::bureau::essai {

class MaitreDEssai {
 public:
  explicit MaitreDEssai(coeur::BranchementsDuMaitre branchements = {}) {
    coeur::Maitre::Parametres p;
    p.dossier = "/nulle-part";
    p.branchements = std::make_shared<const coeur::BranchementsDuMaitre>(std::move(branchements));
    maitre_ = coeur::Maitre::lancer(std::move(p));
  }
  ~MaitreDEssai() { maitre_->arreter_et_joindre(); }
  MaitreDEssai(const MaitreDEssai&) = delete;
  MaitreDEssai& operator=(const MaitreDEssai&) = delete;

  const std::shared_ptr<coeur::Maitre>& partage() const { return maitre_; }
  coeur::Maitre& operator*() const { return *maitre_; }

 private:
  std::shared_ptr<coeur::Maitre> maitre_;
};

}  // namespace orvath::bureau::essai
