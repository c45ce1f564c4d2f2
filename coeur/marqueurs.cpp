#include "coeur/marqueurs.hpp"

#include "coeur/etat_du_maitre.hpp"
#include "coeur/fil/erreur_fatale.hpp"

namespace orvath::coeur {

namespace {

void brancher(const ContexteDuMaitre& contexte) {
  std::shared_ptr<EtatDesCommunautes> communautes;
  std::shared_ptr<const BranchementsDuMaitre> branchements;
  {
    auto etat = contexte.etat->emprunter();
    communautes = etat->communautes;
    branchements = etat->branchements;
  }
  if (!communautes) return;
  if (!branchements || !branchements->demarrer_direct_communautes) {
    erreur_fatale("service du maître non branché", "demarrer_direct_communautes");
  }
  branchements->demarrer_direct_communautes(communautes);
}

}  // namespace

std::shared_ptr<EtatDesCommunautes> EtatDesCommunautesDuMaitre::operator()() const& {
  return communautes_du_maitre(*contexte_.etat);
}

std::shared_ptr<EtatDesCommunautes> EtatDesCommunautesDuMaitre::operator()() && {
  ContexteDuMaitre contexte = std::move(contexte_);
  return communautes_du_maitre(*contexte.etat);
}

void BrancherCommunautes::operator()() const& { brancher(contexte_); }

void BrancherCommunautes::operator()() && {
  ContexteDuMaitre contexte = std::move(contexte_);
  brancher(contexte);
}

}  // namespace orvath::coeur
