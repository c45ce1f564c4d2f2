// Hook request lines handed from connection threads to the master thread:
// a line that waits for the user holds only its own thread.

#include "coeur/pont/transmetteur_de_crochet.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "coeur/pont/tests/outils_pont.hpp"

namespace orvath::coeur::pont {
namespace {

using namespace std::chrono_literals;

TEST(PontCrochet, UneDemandeQuiAttendNeRetientQueSonFil) {
  essais::CoeurAvecPont coeur(Pont::creer());
  auto decision = std::make_shared<std::atomic<bool>>(false);
  TransmetteurDeCrochet transmetteur(
      coeur.partage(),
      [decision](ContexteDuMaitre, std::string ligne) -> boost::asio::awaitable<std::optional<std::string>> {
        if (ligne == "permission") {
          while (!*decision) co_await essais::dormir(1ms);
          co_return std::optional<std::string>(R"({"behavior":"allow"})");
        }
        if (ligne == "rien") co_return std::nullopt;
        co_return std::optional<std::string>("vu : " + ligne);
      });

  std::optional<std::string> permission;
  std::atomic<bool> repondu{false};
  std::thread connexion([&] {
    permission = transmetteur.transmettre_requete_crochet("permission");
    repondu = true;
  });
  // Another event, meanwhile, gets its reply first.
  EXPECT_EQ(transmetteur.transmettre_requete_crochet("Stop"), "vu : Stop");
  EXPECT_EQ(transmetteur.transmettre_requete_crochet("rien"), std::nullopt);
  EXPECT_FALSE(repondu);
  *decision = true;
  connexion.join();
  EXPECT_EQ(permission, R"({"behavior":"allow"})");
  EXPECT_EQ(std::move(transmetteur).transmettre_et_lacher("fin"), "vu : fin");
}

}  // namespace
}  // namespace orvath::coeur::pont
