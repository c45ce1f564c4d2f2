// The lock shared by tasks of different strands: waiters served in turn,
// never two holders on a runtime of several threads, a waiter that went
// away skipped, and a guard that outlives its lock.

#include "coeur/fil/verrou_entre_taches.hpp"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "coeur/fil/tests/outils_fil.hpp"

// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::coeur::fil {
namespace {

using namespace std::chrono_literals;

boost::asio::awaitable<void> prendre_et_noter(VerrouEntreTaches& verrou, std::vector<std::string>& notes,
                                              std::string nom) {
  auto prise = verrou.prendre();
  auto garde = co_await std::move(prise);
  notes.push_back(nom);
  co_await essais::dormir(1ms);  // held across a wait
}

TEST(VerrouEntreTaches, ServitLesAttentesDansLOrdre) {
  VerrouEntreTaches verrou;
  std::vector<std::string> notes;
  boost::asio::io_context contexte(1);
  auto tenu = verrou.essayer();
  ASSERT_TRUE(tenu);
  for (const char* nom : {"b", "c", "d"}) {
    boost::asio::co_spawn(contexte, prendre_et_noter(verrou, notes, nom), boost::asio::detached);
    contexte.poll();
  }
  EXPECT_FALSE(verrou.essayer()) << "tenu";
  notes.push_back("a");
  tenu.reset();
  contexte.run();
  EXPECT_EQ(notes, (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_TRUE(verrou.essayer()) << "libre une fois tout le monde passé";
}

TEST(VerrouEntreTaches, JamaisDeuxTeneursSurPlusieursFils) {
  VerrouEntreTaches verrou;
  boost::asio::io_context contexte(4);
  std::atomic<int> teneurs{0};
  std::atomic<int> chevauchements{0};
  long compte = 0;  // guarded by the lock only
  constexpr int taches = 16;
  constexpr int tours = 300;
  for (int t = 0; t < taches; ++t) {
    boost::asio::co_spawn(
        boost::asio::make_strand(contexte),
        [&]() -> boost::asio::awaitable<void> {
          for (int i = 0; i < tours; ++i) {
            auto prise = verrou.prendre();
            auto garde = co_await std::move(prise);
            if (teneurs.fetch_add(1) != 0) chevauchements.fetch_add(1);
            const long lu = compte;
            if (i % 7 == 0) co_await essais::dormir(std::chrono::microseconds(50));
            compte = lu + 1;
            teneurs.fetch_sub(1);
          }
        },
        boost::asio::detached);
  }
  std::vector<std::thread> fils;
  for (int f = 0; f < 4; ++f) fils.emplace_back([&] { contexte.run(); });
  for (auto& f : fils) f.join();
  EXPECT_EQ(chevauchements.load(), 0);
  EXPECT_EQ(compte, long{taches} * tours);
}

TEST(VerrouEntreTaches, UneAttentePartieEstSautee) {
  VerrouEntreTaches verrou;
  std::vector<std::string> notes;
  boost::asio::io_context reste(1);
  auto tenu = verrou.essayer();
  {
    boost::asio::io_context parti(1);
    boost::asio::co_spawn(parti, prendre_et_noter(verrou, notes, "partie"), boost::asio::detached);
    parti.poll();
  }  // the waiting task is dropped with its runtime
  boost::asio::co_spawn(reste, prendre_et_noter(verrou, notes, "suivante"), boost::asio::detached);
  reste.poll();
  tenu.reset();
  reste.run();
  EXPECT_EQ(notes, std::vector<std::string>{"suivante"});
  EXPECT_TRUE(verrou.essayer());
}

TEST(VerrouEntreTaches, UneGardeSurvitASonVerrou) {
  auto verrou = std::make_unique<VerrouEntreTaches>();
  auto garde = verrou->essayer();
  ASSERT_TRUE(garde && garde->tenue());
  verrou.reset();
  garde->rendre();
  EXPECT_FALSE(garde->tenue());
}

}  // namespace
}  // namespace orvath::coeur::fil
