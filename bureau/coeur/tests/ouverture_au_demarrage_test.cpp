// The account opening of the program start over a started core: the
// outcome it gives for each account state, and its silence once the stop
// is announced.

#include "bureau/coeur/ouverture_au_demarrage.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "bureau/coeur/environnement_du_coeur.hpp"
#include "bureau/coeur/etat_du_compte.hpp"
#include "coeur/compte/etat_du_compte.hpp"
#include "coeur/contexte_app.hpp"
#include "coeur/demarrage.hpp"
#include "coeur/maitre.hpp"
#include "coeur/pont/pont.hpp"
#include "coeur/tests/executer.hpp"

namespace orvath::bureau {
namespace {

using coeur::compte::SuiviDuCompte;

// A started core whose bridge answers "compte.etat" from its account state,
// and whose account opening leaves the state as `issue` says.
class CoeurOuvrable {
 public:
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
    p.config_relais = [] { return std::shared_ptr<const coeur::ClientRelais>(); };
    p.branchements = std::make_shared<const coeur::BranchementsDuMaitre>(std::move(branchements));
    maitre = coeur::Maitre::lancer(std::move(p));
  }
  ~CoeurOuvrable() { maitre->arreter_et_joindre(); }

  // Posts the core start job, runs the opening on the core environment and
  // waits for its outcome (nothing when none came).
  std::optional<IssueDeLOuverture> ouvrir() {
    coeur::poster_le_demarrage(*maitre);
    auto [envoi, reception] = CanalDeLOuverture::creer();
    lancer_dans_l_environnement(ouvrir_le_compte(maitre, arret, suivi, std::move(envoi)));
    return coeur::essais::executer(reception.recevoir());
  }

  std::shared_ptr<SuiviDuCompte> suivi = std::make_shared<SuiviDuCompte>();
  std::shared_ptr<ArretDuCoeur> arret = std::make_shared<ArretDuCoeur>();
  std::shared_ptr<coeur::Maitre> maitre;
};

TEST(OuvertureAuDemarrage, LIssueSuitLEtatDuCompte) {
  {
    CoeurOuvrable coeur([](SuiviDuCompte& s) { s.bloquer("le coffre des secrets ne se lit pas : fermé"); });
    EXPECT_EQ(coeur.ouvrir(), IssueDeLOuverture(std::string(
                                  "Le compte de cet ordinateur ne s'ouvre pas : le coffre des secrets ne se lit pas : fermé")));
  }
  {
    CoeurOuvrable coeur([](SuiviDuCompte& s) { s.sans_compte(); });
    EXPECT_EQ(coeur.ouvrir(), IssueDeLOuverture(SansCompte{}));
  }
  {
    // The messaging closed does not keep the account from opening.
    CoeurOuvrable coeur([](SuiviDuCompte& s) { s.ouvrir("aucun relais n'est réglé, la messagerie reste fermée"); });
    const auto issue = coeur.ouvrir();
    ASSERT_TRUE(issue);
    const auto* hote = std::get_if<std::shared_ptr<HoteDuCoeur>>(&*issue);
    ASSERT_NE(hote, nullptr);
    EXPECT_EQ((*hote)->maitre, coeur.maitre);
  }
}

TEST(OuvertureAuDemarrage, RienNeVientUneFoisLArretAnnonce) {
  CoeurOuvrable coeur([](SuiviDuCompte& s) { s.ouvrir(); });
  coeur.arret->annoncer();
  EXPECT_EQ(coeur.ouvrir(), std::nullopt);
}

TEST(OuvertureAuDemarrage, LErreurDUnCompteFermeVientDuProbleme) {
  using donnees::ValeurRequete;
  struct Cas {
    std::optional<ValeurRequete> etat;
    std::optional<std::string> erreur;
  };
  const Cas cas[] = {
      {ValeurRequete::objet({{"phase", ValeurRequete("erreur")}, {"probleme", ValeurRequete("illisible")}}),
       "Le compte de cet ordinateur ne s'ouvre pas : illisible"},
      {ValeurRequete::objet({{"probleme", ValeurRequete("")}}), "Le compte de cet ordinateur ne s'ouvre pas : "},
      {ValeurRequete::objet({{"phase", ValeurRequete("absent")}}), std::nullopt},
      {ValeurRequete::objet({{"probleme", ValeurRequete(3)}, {"erreur", ValeurRequete("x")}}), std::nullopt},
      {ValeurRequete("probleme"), std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(erreur_du_compte_ferme(c.etat), c.erreur) << (c.etat ? donnees::ecrire_json_compact(*c.etat) : "rien");
  }
}

}  // namespace
}  // namespace orvath::bureau
