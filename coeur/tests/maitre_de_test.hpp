#pragma once

// A started core (master and network threads) for one test, with the
// wiring the test gives; stopped and joined when the test ends.

#include <memory>
#include <utility>

#include "coeur/maitre.hpp"

namespace orvath::coeur::essais {

class MaitreDeTest {
 public:
  explicit MaitreDeTest(BranchementsDuMaitre branchements = {}, AbonneDuFil abonne = {}) {
    Maitre::Parametres p;
    p.dossier = "/nulle-part";
    p.abonne = std::move(abonne);
    p.branchements = std::make_shared<const BranchementsDuMaitre>(std::move(branchements));
    maitre_ = Maitre::lancer(std::move(p));
  }
  ~MaitreDeTest() {
    if (maitre_) maitre_->arreter_et_joindre();
  }
  Maitre& operator*() const { return *maitre_; }
  Maitre* operator->() const { return maitre_.get(); }
  const std::shared_ptr<Maitre>& partage() const { return maitre_; }

 private:
  std::shared_ptr<Maitre> maitre_;
};

}  // namespace orvath::coeur::essais
