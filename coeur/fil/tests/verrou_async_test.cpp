// The asynchronous lock: one holder, waiters served in turn, try-lock that
// never overtakes, time limit, and waiters that go away.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "coeur/fil/tests/outils_fil.hpp"
#include "coeur/fil/verrou_async.hpp"

namespace orvath::coeur::fil {
namespace {

using namespace std::chrono_literals;
using Verrou = VerrouAsync<std::vector<std::string>>;

boost::asio::awaitable<void> prendre_et_noter(Verrou& verrou, std::string nom) {
  auto garde = co_await verrou.verrouiller();
  garde->push_back(nom);
  // Hold across a wait so that the others queue up behind.
  co_await essais::dormir(1ms);
}

TEST(VerrouAsync, ServitLesAttentesDansLOrdreDeLeurDemande) {
  Verrou verrou;
  boost::asio::io_context contexte(1);
  auto tenu = verrou.essayer();
  ASSERT_TRUE(tenu.has_value());
  for (const char* nom : {"b", "c", "d"}) {
    boost::asio::co_spawn(contexte, prendre_et_noter(verrou, nom), [](std::exception_ptr) {});
  }
  contexte.poll();
  EXPECT_FALSE(verrou.essayer().has_value()) << "essayer ne passe pas devant les attentes";
  (*tenu)->push_back("a");
  tenu.reset();
  contexte.run();
  auto garde = verrou.essayer();
  ASSERT_TRUE(garde.has_value()) << "libre une fois tout le monde passé";
  EXPECT_EQ(**garde, (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(VerrouAsync, LaLimiteDeTempsAbandonneSansBloquerLaFile) {
  Verrou verrou;
  boost::asio::io_context contexte(1);
  auto tenu = verrou.essayer();
  std::optional<bool> obtenu_a_temps;
  bool suivant_servi = false;
  boost::asio::co_spawn(contexte, [&]() -> boost::asio::awaitable<void> {
    auto garde = co_await verrou.verrouiller_avant(5ms);
    obtenu_a_temps = garde.has_value();
  }, [](std::exception_ptr) {});
  boost::asio::co_spawn(contexte, [&]() -> boost::asio::awaitable<void> {
    auto garde = co_await verrou.verrouiller();
    suivant_servi = true;
  }, [](std::exception_ptr) {});
  // Until the 5 ms limit has passed, however late a loaded machine fires it.
  for (const auto fin = std::chrono::steady_clock::now() + 30s;
       !obtenu_a_temps && std::chrono::steady_clock::now() < fin;)
    contexte.run_one_for(100ms);
  ASSERT_TRUE(obtenu_a_temps.has_value());
  EXPECT_FALSE(*obtenu_a_temps);
  EXPECT_FALSE(suivant_servi);
  tenu.reset();
  contexte.restart();
  contexte.run();
  EXPECT_TRUE(suivant_servi);
  EXPECT_FALSE(verrou.tenu());
}

TEST(VerrouAsync, UneLimiteRespecteeDonneLeVerrou) {
  Verrou verrou;
  boost::asio::io_context contexte(1);
  auto tenu = verrou.essayer();
  std::optional<bool> obtenu;
  boost::asio::co_spawn(contexte, [&]() -> boost::asio::awaitable<void> {
    obtenu = (co_await verrou.verrouiller_avant(1s)).has_value();
  }, [](std::exception_ptr) {});
  contexte.poll();
  tenu.reset();
  contexte.run();
  EXPECT_EQ(obtenu, std::optional<bool>(true));
}

// An attente dropped with its runtime (before or after the lock was handed
// to it) never keeps the lock from the next waiter.
TEST(VerrouAsync, UneAttenteAbandonneeNeRetientPasLeVerrou) {
  for (bool deja_accordee : {false, true}) {
    SCOPED_TRACE(deja_accordee ? "abandonnée après l'accord" : "abandonnée en file");
    Verrou verrou;
    auto tenu = verrou.essayer();
    bool second_servi = false;
    auto contexte_abandonne = std::make_unique<boost::asio::io_context>(1);
    boost::asio::io_context contexte(1);
    boost::asio::co_spawn(*contexte_abandonne, [&]() -> boost::asio::awaitable<void> {
      auto garde = co_await verrou.verrouiller();
      ADD_FAILURE() << "l'attente abandonnée ne doit pas reprendre";
    }, [](std::exception_ptr) {});
    contexte_abandonne->poll();
    boost::asio::co_spawn(contexte, [&]() -> boost::asio::awaitable<void> {
      auto garde = co_await verrou.verrouiller();
      second_servi = true;
    }, [](std::exception_ptr) {});
    contexte.poll();
    if (deja_accordee) tenu.reset();  // handed to the first waiter, not yet resumed
    contexte_abandonne.reset();
    if (!deja_accordee) tenu.reset();
    contexte.run();
    EXPECT_TRUE(second_servi);
    EXPECT_FALSE(verrou.tenu());
  }
}

}  // namespace
}  // namespace orvath::coeur::fil
