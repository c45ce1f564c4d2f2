// The network thread: its runtime runs the tasks any thread spawns through
// the handle; the stop signal, sent or dropped, ends it and drops the tasks
// still on it; afterwards work handed to it never runs.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "coeur/fil/poignee_reseau.hpp"
#include "coeur/fil/tests/outils_fil.hpp"

namespace orvath::coeur {
namespace {

using namespace std::chrono_literals;

TEST(FilDuReseau, LesTachesDeTousLesFilsTournentSurLeFilDuReseau) {
  essais::ReseauDeTest reseau;
  std::vector<std::thread> fils;
  std::atomic<int> sur_le_reseau{0};
  for (int f = 0; f < 4; ++f) {
    fils.emplace_back([&] {
      const bool ici = essais::executer(sur_fil_reseau(reseau.poignee(), [&]() -> boost::asio::awaitable<bool> {
        co_await essais::dormir(1ms);
        co_return identite_du_fil_courant() == reseau.identite();
      }));
      if (ici) ++sur_le_reseau;
    });
  }
  for (auto& f : fils) f.join();
  EXPECT_EQ(sur_le_reseau.load(), 4);
}

// The stop signal ends the thread whether it is sent or its sender dropped;
// a task still waiting there is dropped where it stands, releasing what it
// holds, and the handle then refuses work.
TEST(FilDuReseau, LArretEnvoyeOuLacheFinitLeFilEtLacheSesTaches) {
  for (bool envoyer : {true, false}) {
    SCOPED_TRACE(envoyer ? "signal envoyé" : "signal lâché");
    essais::ReseauDeTest reseau;
    auto tenu = std::make_shared<int>(0);
    std::atomic<bool> fini{false};
    ASSERT_TRUE(reseau.poignee().lancer([](std::shared_ptr<int> tenu, std::atomic<bool>* fini)
                                            -> boost::asio::awaitable<void> {
      co_await essais::dormir(10s);
      (void)tenu;
      *fini = true;
    }(tenu, &fini)));
    std::this_thread::sleep_for(5ms);
    const auto debut = std::chrono::steady_clock::now();
    if (envoyer) reseau.arreter(); else reseau.lacher_l_arret();
    EXPECT_LT(std::chrono::steady_clock::now() - debut, 2s);
    EXPECT_FALSE(fini.load());
    EXPECT_EQ(tenu.use_count(), 1) << "la tâche lâchée a rendu ce qu'elle tenait";
    EXPECT_FALSE(reseau.poignee().actif());
    auto apres = std::make_shared<int>(0);
    EXPECT_FALSE(reseau.poignee().lancer([](std::shared_ptr<int>) -> boost::asio::awaitable<void> {
      ADD_FAILURE() << "un travail confié après la fin ne tourne jamais";
      co_return;
    }(apres)));
    EXPECT_EQ(apres.use_count(), 1);
  }
}

TEST(FilDuReseauMort, UnTravailAttenduApresLaFinArreteLeProgramme) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        essais::ReseauDeTest reseau;
        reseau.arreter();
        (void)essais::executer(sur_fil_reseau(reseau.poignee(), []() -> boost::asio::awaitable<int> { co_return 1; }));
      },
      "une tâche du réseau a paniqué");
}

TEST(FilDuReseauMort, UneExceptionDansUneTacheArreteLeProgramme) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        essais::ReseauDeTest reseau;
        reseau.poignee().lancer([]() -> boost::asio::awaitable<void> {
          throw std::runtime_error("panne");
          co_return;
        }());
        std::this_thread::sleep_for(5s);
      },
      "une tâche du réseau a échoué : panne");
}

void lancer_le_reseau_sans_preneur() {
  auto remise = fil::CanalBloquant<PoigneeReseau>::creer();
  auto arret = fil::Signal::creer();
  remise.second.fermer();  // nobody waits for the handle any more
  boucle_du_reseau(DepartDuReseau{std::move(remise.first), std::move(arret.second)});
}

TEST(FilDuReseauMort, UnePoigneeQueNulNAttendArreteLeProgramme) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(lancer_le_reseau_sans_preneur(), "la poignée du réseau");
}

}  // namespace
}  // namespace orvath::coeur
