#pragma once
// A started core for the tests of the account opening: its bridge answers
// "compte.etat" from the account state, its opening leaves that state as
// the test says, and its account host keeps the journal lines in memory.
// Stopped and joined when the test ends.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "bureau/coeur/contexte_de_demarrage.hpp"
#include "bureau/coeur/demarrage_du_coeur.hpp"
#include "bureau/coeur/environnement_du_coeur.hpp"
#include "bureau/coeur/ouverture_au_demarrage.hpp"
#include "coeur/relais/client_du_maitre.hpp"
#include "coeur/compte/etat_du_compte.hpp"
#include "coeur/contexte_app.hpp"
#include "coeur/demarrage.hpp"
#include "coeur/maitre.hpp"
#include "coeur/messagerie/tests/execution_bornee.hpp"
#include "coeur/messagerie/tests/hote_de_test.hpp"
#include "coeur/pont/pont.hpp"
#include "coeur/fil/tests/executer.hpp"

namespace orvath::bureau::essai {

class CoeurOuvrable {
 public:
  using SuiviDuCompte = coeur::compte::SuiviDuCompte;

  // `issue` runs as the opening, on the master thread, after the state's
  // "ouverture".
  explicit CoeurOuvrable(std::function<void(SuiviDuCompte&)> issue) {
    auto pont = coeur::pont::Pont::creer();
    coeur::compte::inscrire_etat_du_compte(*pont, suivi);
    coeur::BranchementsDuMaitre branchements;
    pont->brancher(branchements);
    branchements.ouvrir_le_compte = [suivi = suivi, issue = std::move(issue)](
                                        coeur::ContexteDuMaitre,
                                        std::shared_ptr<const coeur::ClientRelais>) -> boost::asio::awaitable<void> {
      suivi->commencer();
      issue(*suivi);
      co_return;
    };
    branchements.construire_app = [](const coeur::EntreesDeLApp&) { return std::make_shared<coeur::AppPartagee>(); };
    coeur::Maitre::Parametres p;
    p.dossier = "/nulle-part";
    // A client without address, as without any relay set.
    p.config_relais = [] {
      return std::make_shared<const coeur::ClientRelais>(coeur::relais::nouveau_client_relais({}, {}));
    };
    p.branchements = std::make_shared<const coeur::BranchementsDuMaitre>(std::move(branchements));
    maitre = coeur::Maitre::lancer(std::move(p));
    coeur::poster_le_demarrage(*maitre);
  }
  ~CoeurOuvrable() { maitre->arreter_et_joindre(); }
  CoeurOuvrable(const CoeurOuvrable&) = delete;
  CoeurOuvrable& operator=(const CoeurOuvrable&) = delete;

  CoeurDemarre pieces() const {
    CoeurDemarre c;
    c.maitre = maitre;
    c.arret = arret;
    c.suivi = suivi;
    c.compte = compte;
    c.recepteur = recepteur;
    return c;
  }

  // A start context whose launcher gives this core once it is ready.
  std::shared_ptr<ContexteDeDemarrage> acces() const {
    return std::make_shared<ContexteDeDemarrage>(
        [c = pieces()]() -> boost::asio::awaitable<std::expected<CoeurDemarre, std::string>> {
          auto attente = attendre_le_coeur_pret(c.maitre, c.arret);
          const bool pret = co_await std::move(attente);
          if (!pret) co_return std::unexpected(std::string(texte_coeur_arrete));
          co_return c;
        });
  }

  // Runs the opening of a program launch on the core environment and waits
  // for its outcome (nothing when none came); an opening that never ends
  // fails the test after a minute instead of hanging it.
  std::optional<IssueDeLOuverture> ouvrir() {
    auto [envoi, reception] = CanalDeLOuverture::creer();
    lancer_dans_l_environnement(ouvrir_au_demarrage(acces(), arret, std::move(envoi)));
    return coeur::messagerie::essais::executer_borne(reception.recevoir());
  }

  std::shared_ptr<SuiviDuCompte> suivi = std::make_shared<SuiviDuCompte>();
  std::shared_ptr<ArretDuCoeur> arret = std::make_shared<ArretDuCoeur>();
  std::shared_ptr<coeur::messagerie::essais::HoteDeTest> compte =
      std::make_shared<coeur::messagerie::essais::HoteDeTest>();
  std::shared_ptr<AbonneDuCoeur> recepteur =
      std::make_shared<AbonneDuCoeur>(std::make_shared<CacheDesRequetes>(), std::make_shared<SujetsChanges>());
  std::shared_ptr<coeur::Maitre> maitre;
};

}  // namespace orvath::bureau::essai
