#include "cadriciel/plateforme/boucle.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

namespace orvath::cadriciel::plateforme {
namespace {

using namespace std::chrono_literals;

struct HorlogeManuelle {
  Instant maintenant{};
  Horloge horloge() {
    return [this] { return maintenant; };
  }
};

TEST(Boucle, LesMinuteriesPartentDansLOrdreDeLeursEcheances) {
  HorlogeManuelle h;
  auto boucle = Boucle::creer(h.horloge()).value();
  std::vector<int> ordre;
  boucle->minuterie(30ms, [&] { ordre.push_back(3); });
  boucle->minuterie(10ms, [&] { ordre.push_back(1); });
  boucle->minuterie(20ms, [&] { ordre.push_back(2); });
  // Same deadline: the order they were set in.
  boucle->minuterie(20ms, [&] { ordre.push_back(22); });
  boucle->minuterie(20ms, [&] { ordre.push_back(222); });

  h.maintenant += 9ms;
  boucle->tourner_sans_attendre();
  EXPECT_TRUE(ordre.empty());
  h.maintenant += 1ms;
  boucle->tourner_sans_attendre();
  EXPECT_EQ(ordre, (std::vector<int>{1}));
  h.maintenant += 1s;
  boucle->tourner_sans_attendre();
  EXPECT_EQ(ordre, (std::vector<int>{1, 2, 22, 222, 3}));
  EXPECT_EQ(boucle->minuteries_en_attente(), 0u);
}

TEST(Boucle, UneMinuterieAnnuleeNePartJamais) {
  HorlogeManuelle h;
  auto boucle = Boucle::creer(h.horloge()).value();
  int parties = 0;
  const auto a = boucle->minuterie(5ms, [&] { parties += 1; });
  boucle->minuterie(5ms, [&] { parties += 10; });
  EXPECT_TRUE(boucle->annuler(a));
  EXPECT_FALSE(boucle->annuler(a));
  h.maintenant += 5ms;
  boucle->tourner_sans_attendre();
  EXPECT_EQ(parties, 10);
  EXPECT_FALSE(boucle->annuler(a));
}

TEST(Boucle, UneMinuteriePeutAnnulerUneAutreDuMemeTour) {
  HorlogeManuelle h;
  auto boucle = Boucle::creer(h.horloge()).value();
  bool seconde = false;
  IdMinuterie b = 0;
  boucle->minuterie(1ms, [&] { boucle->annuler(b); });
  b = boucle->minuterie(1ms, [&] { seconde = true; });
  h.maintenant += 1ms;
  boucle->tourner_sans_attendre();
  EXPECT_FALSE(seconde);
}

TEST(Boucle, UneMinuterieSansDelaiPoseeParUneActionAttendLeTourSuivant) {
  HorlogeManuelle h;
  auto boucle = Boucle::creer(h.horloge()).value();
  int tours = 0;
  std::function<void()> relancer = [&] {
    ++tours;
    boucle->minuterie(0ms, relancer);
  };
  boucle->minuterie(0ms, relancer);
  boucle->tourner_sans_attendre();
  EXPECT_EQ(tours, 1);
  boucle->tourner_sans_attendre();
  EXPECT_EQ(tours, 2);
}

TEST(Boucle, UnAutreFilReveilleLaBoucleEtSaTachePasseSurLeFilDeLaBoucle) {
  auto boucle = Boucle::creer().value();
  std::thread::id fil_de_la_tache;
  std::atomic<bool> publiee = false;
  std::thread autre([&] {
    // Give the loop time to block first.
    std::this_thread::sleep_for(20ms);
    boucle->publier([&] { fil_de_la_tache = std::this_thread::get_id(); });
    publiee = true;
  });
  // No timer and no descriptor: only the wake-up can end this wait.
  boucle->tourner(std::nullopt);
  autre.join();
  EXPECT_TRUE(publiee);
  EXPECT_EQ(fil_de_la_tache, std::this_thread::get_id());
}

TEST(Boucle, LesTachesPublieesGardentLeurOrdreEtPassentAvantLesMinuteries) {
  HorlogeManuelle h;
  auto boucle = Boucle::creer(h.horloge()).value();
  std::vector<int> ordre;
  boucle->minuterie(0ms, [&] { ordre.push_back(0); });
  std::thread autre([&] {
    for (int i = 1; i <= 100; ++i) boucle->publier([&ordre, i] { ordre.push_back(i); });
  });
  autre.join();
  boucle->tourner_sans_attendre();
  ASSERT_EQ(ordre.size(), 101u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(ordre[static_cast<std::size_t>(i)], i + 1);
  EXPECT_EQ(ordre.back(), 0);
}

TEST(Boucle, ArreterDepuisUnAutreFilTermineExecuter) {
  auto boucle = Boucle::creer().value();
  std::atomic<int> executees = 0;
  boucle->publier([&] { ++executees; });
  // Stopped once the loop is surely running: it has run the posted task.
  std::thread autre([&] {
    while (executees.load() == 0) std::this_thread::yield();
    boucle->arreter();
  });
  boucle->executer();
  autre.join();
  EXPECT_EQ(executees, 1);
}

TEST(Boucle, UnDescripteurPretAppelleSonAction) {
  auto boucle = Boucle::creer().value();
  int tube[2];
  ASSERT_EQ(::pipe(tube), 0);
  int appels = 0;
  boucle->surveiller(tube[0], [&] {
    char c;
    ASSERT_EQ(::read(tube[0], &c, 1), 1);
    ++appels;
  });
  boucle->tourner_sans_attendre();
  EXPECT_EQ(appels, 0);
  ASSERT_EQ(::write(tube[1], "x", 1), 1);
  boucle->tourner(1s);
  EXPECT_EQ(appels, 1);
  boucle->ne_plus_surveiller(tube[0]);
  ASSERT_EQ(::write(tube[1], "x", 1), 1);
  boucle->tourner_sans_attendre();
  EXPECT_EQ(appels, 1);
  ::close(tube[0]);
  ::close(tube[1]);
}

TEST(Boucle, LaMinuterieReelleFaitAttendreLaBoucleJusquASonEcheance) {
  auto boucle = Boucle::creer().value();
  bool partie = false;
  const auto debut = std::chrono::steady_clock::now();
  boucle->minuterie(15ms, [&] { partie = true; });
  while (!partie) boucle->tourner(std::nullopt);
  // Never early; how late depends on the machine's load.
  EXPECT_GE(std::chrono::steady_clock::now() - debut, 15ms);
}

}  // namespace
}  // namespace orvath::cadriciel::plateforme
