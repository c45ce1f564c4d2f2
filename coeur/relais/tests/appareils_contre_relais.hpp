#pragma once
// A test against a local relay of its own: the relay, a client of it, and
// Alice (and Bob when the suite asks for two) registered there. Without
// node or the npm peers the test is skipped with the reason (it fails under
// CI=true); a relay that does not start or a registration that fails fails
// it. A suite that sets more up calls this SetUp first and stops when it
// skipped or failed.

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include "coeur/relais/tests/appareil_de_test.hpp"
#include "coeur/relais/tests/relais_local.hpp"
#include "donnees/foundation_json/base64.hpp"
#include "tests/soutien/absent.hpp"

namespace orvath::coeur::relais::essais {

class AppareilsContreRelais : public ::testing::Test {
 protected:
  explicit AppareilsContreRelais(int appareils) : appareils_(appareils) {}

  void SetUp() override {
    if (const auto absent = RelaisLocal::absent(); !absent.empty()) {
      ORVATH_ABSENT() << "relais local indisponible : " << absent;
    }
    relais = std::make_unique<RelaisLocal>();
    ASSERT_TRUE(relais->pret()) << "le relais local n'a pas démarré";
    client = std::make_unique<ClientRelais>(relais->client());
    auto a = inscrire(*client);
    ASSERT_TRUE(a) << "l'inscription d'Alice au relais local a échoué";
    alice = std::make_unique<AppareilDeTest>(std::move(*a));
    if (appareils_ < 2) return;
    auto b = inscrire(*client);
    ASSERT_TRUE(b) << "l'inscription de Bob au relais local a échoué";
    bob = std::make_unique<AppareilDeTest>(std::move(*b));
  }

  // The relay's state of Alice's mailbox.
  donnees::ValeurRequete etat_de_boite() const {
    return relais->controler(donnees::ValeurRequete::objet(
        {{"commande", "boite"}, {"boite", donnees::encoder_base64(alice->acces.boite)}}));
  }

  // Every later request to `chemin` gets `statut` (and `corps` when given).
  void injecter(std::string_view chemin, std::uint16_t statut, donnees::ValeurRequete corps = {}) const {
    auto commande = donnees::ValeurRequete::objet(
        {{"commande", "injecter"}, {"genre", "statut"}, {"chemin", chemin}, {"statut", statut}});
    if (!corps.est_nul()) commande.inserer("corps", std::move(corps));
    relais->controler(commande);
  }

  std::unique_ptr<RelaisLocal> relais;
  std::unique_ptr<ClientRelais> client;
  std::unique_ptr<AppareilDeTest> alice;
  std::unique_ptr<AppareilDeTest> bob;

 private:
  int appareils_;
};

}  // namespace orvath::coeur::relais::essais
