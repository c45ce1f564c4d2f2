#pragma once

// The coding-agent service as the master state holds it (its slot
// `EtatDuMaitre::claude`), its builder for the master's wiring, and the
// registration of the two coding-agent dispatchers with the bridge.

#include <functional>
#include <memory>

#include "coeur/app/claude_code/service_claude.hpp"
#include "coeur/app/claude_code/veille_claude.hpp"
#include "coeur/branchements_du_maitre.hpp"
#include "coeur/fil/contexte_du_maitre.hpp"

namespace orvath::coeur {

namespace pont {
class Pont;
}

// The master state's coding-agent slot holds the service itself.
class EtatClaude final : public claude_code::ServiceClaude {
 public:
  explicit EtatClaude(claude_code::ParametresDuService parametres) : ServiceClaude(std::move(parametres)) {}
  // Builds the service with a weak reference to itself.
  static std::shared_ptr<EtatClaude> creer(claude_code::ParametresDuService parametres);
};

}  // namespace orvath::coeur

namespace orvath::coeur::claude_code {

// What the program supplies beside what the master state holds: the
// account's settings, the secret vault, and optionally the clock, the
// random source, git's options and the ticker's periods (tests).
struct FournituresDeClaude {
  std::shared_ptr<ReglagesDuCompte> reglages;
  std::shared_ptr<Coffre> coffre;
  std::function<double()> horloge = horloge_murale;
  std::function<IdDeDemande()> tirage = tirer_uuid_v4;
  OptionsGit git;
  OptionsDeDecouverte decouverte;
  PeriodesDeVeille periodes;
};

// The builder of `BranchementsDuMaitre::construire_claude`: the service over
// the master's data folder and store, marking "claude" in the change feed,
// with its ticker started on the master thread.
std::function<std::shared_ptr<coeur::EtatClaude>(const EntreesDeClaude&, const ContexteDuMaitre&)>
constructeur_du_service_claude(FournituresDeClaude fournitures);

// The service of the master thread, built on first use.
std::shared_ptr<ServiceClaude> service_claude_du_maitre(ContexteDuMaitre& contexte);

// Registers the sessions dispatcher, then the other coding-agent requests,
// for the bridge's coding-agent family, both over the master's service.
void inscrire_claude(pont::Pont& pont);

}  // namespace orvath::coeur::claude_code
