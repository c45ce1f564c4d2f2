// Running work on the master thread: posting order, the three kinds of
// placement, local tasks, the threads of a started core, and the fatal
// errors of misuse.

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "coeur/fil/tests/outils_fil.hpp"
#include "coeur/tests/maitre_de_test.hpp"
#include "coeur/maitre.hpp"

namespace orvath::coeur {
namespace {

using namespace std::chrono_literals;
using essais::MaitreDeTest;

// What a job or task saw of the thread it ran on.
struct VuDuFil {
  std::string nom;
  std::size_t pile = 0;
};

VuDuFil lire_le_fil_courant() {
  VuDuFil vu;
  vu.nom = std::string(nom_du_fil_courant());
  pthread_attr_t attributs;
  if (pthread_getattr_np(pthread_self(), &attributs) == 0) {
    pthread_attr_getstacksize(&attributs, &vu.pile);
    pthread_attr_destroy(&attributs);
  }
  return vu;
}

TEST(Maitre, LesFilsDuCoeurOntLeurNomEtLeurPile) {
  MaitreDeTest maitre;
  auto sur_le_maitre = attendre_sur_fil_maitre(*maitre, [](ContexteDuMaitre) -> boost::asio::awaitable<VuDuFil> {
    co_return lire_le_fil_courant();
  });
  auto sur_le_reseau = essais::executer(
      sur_fil_reseau(maitre->reseau(), []() -> boost::asio::awaitable<VuDuFil> { co_return lire_le_fil_courant(); }));
  std::mutex verrou;
  std::vector<VuDuFil> reserve;
  essais::executer([&]() -> boost::asio::awaitable<void> {
    // Three jobs that wait for one another run on the three workers.
    std::atomic<int> arrives{0};
    auto travail = [&] {
      ++arrives;
      while (arrives.load() < 3) std::this_thread::yield();
      std::lock_guard g(verrou);
      reserve.push_back(lire_le_fil_courant());
    };
    auto a = dans_la_reserve(maitre->reserve(), travail);
    auto b = dans_la_reserve(maitre->reserve(), travail);
    auto c = dans_la_reserve(maitre->reserve(), travail);
    co_await std::move(a);
    co_await std::move(b);
    co_await std::move(c);
  }());

  EXPECT_EQ(sur_le_maitre.nom, "orvath-maitre");
  EXPECT_EQ(sur_le_maitre.pile, 32u * 1024u * 1024u);
  EXPECT_EQ(sur_le_reseau.nom, "orvath-reseau");
  EXPECT_EQ(sur_le_reseau.pile, 32u * 1024u * 1024u);
  ASSERT_EQ(reserve.size(), 3u);
  std::vector<std::string> noms;
  for (auto& vu : reserve) {
    noms.push_back(vu.nom);
    EXPECT_EQ(vu.pile, 32u * 1024u * 1024u);
  }
  std::sort(noms.begin(), noms.end());
  EXPECT_EQ(noms, (std::vector<std::string>{"orvath-reserve-0", "orvath-reserve-1", "orvath-reserve-2"}));
}

// Jobs from several threads: each thread's jobs run in its posting order,
// one job at a time, all on the master thread; the jobs still queued when
// the senders go away all run before the thread ends.
TEST(Maitre, LesTravauxPostesDePlusieursFilsTournentDansLOrdreUnAUn) {
  MaitreDeTest maitre;
  constexpr int fils_posteurs = 4;
  constexpr int par_fil = 300;
  struct Journal {
    std::vector<std::pair<int, int>> recus;
    bool en_cours = false;
    bool chevauchement = false;
    bool hors_du_maitre = false;
  };
  auto journal = std::make_shared<Journal>();
  const IdentiteDeFil fil_maitre = maitre->identite_du_maitre();
  std::vector<std::thread> fils;
  for (int f = 0; f < fils_posteurs; ++f) {
    fils.emplace_back([&, f] {
      for (int i = 0; i < par_fil; ++i) {
        maitre->poster([journal, f, i, fil_maitre](ContexteDuMaitre) {
          if (journal->en_cours) journal->chevauchement = true;
          journal->en_cours = true;
          if (!(identite_du_fil_courant() == fil_maitre)) journal->hors_du_maitre = true;
          journal->recus.emplace_back(f, i);
          journal->en_cours = false;
        });
      }
    });
  }
  for (auto& f : fils) f.join();
  maitre->arreter_et_joindre();
  ASSERT_EQ(journal->recus.size(), static_cast<std::size_t>(fils_posteurs * par_fil));
  std::vector<int> suivant(fils_posteurs, 0);
  for (auto [f, i] : journal->recus) {
    ASSERT_EQ(i, suivant[f]);
    ++suivant[f];
  }
  EXPECT_FALSE(journal->chevauchement);
  EXPECT_FALSE(journal->hors_du_maitre);
}

TEST(Maitre, DeuxTachesPlaceesParUnTravailTournentApresLuiDansLOrdre) {
  MaitreDeTest maitre;
  auto ordre = attendre_sur_fil_maitre(*maitre, [](ContexteDuMaitre) -> boost::asio::awaitable<std::vector<std::string>> {
    auto ordre = std::make_shared<std::vector<std::string>>();
    for (const char* nom : {"premiere", "seconde"}) {
      lancer_sur_fil_maitre([](std::shared_ptr<std::vector<std::string>> o, std::string n) -> boost::asio::awaitable<void> {
        o->push_back(n);
        co_return;
      }(ordre, nom));
    }
    ordre->push_back("placeur");
    // Let the placed tasks run, then report.
    co_await essais::dormir(1ms);
    co_return *ordre;
  });
  EXPECT_EQ(ordre, (std::vector<std::string>{"placeur", "premiere", "seconde"}));
}

// The acknowledged placement gives the hand back once the task is placed:
// the task here cannot end before the poster lets it.
TEST(Maitre, LePlacementAccuseRendLaMainAvantLaFinDeLaTache) {
  MaitreDeTest maitre;
  auto [feu, attente_du_feu] = fil::Signal::creer();
  auto fini = std::make_shared<std::atomic<bool>>(false);
  std::mutex verrou;
  std::optional<fil::Signal::Envoyeur> feu_partage(std::move(feu));
  std::atomic<bool> rendu{false};
  std::jthread garde_fou([&](std::stop_token arret) {
    for (int i = 0; i < 500 && !arret.stop_requested() && !rendu; ++i) std::this_thread::sleep_for(10ms);
    std::lock_guard g(verrou);
    if (feu_partage) feu_partage->envoyer({});  // unblocks a wrong implementation
  });
  sur_fil_maitre_bloquant(*maitre, [attente = std::move(attente_du_feu), fini](ContexteDuMaitre) mutable
                                       -> boost::asio::awaitable<void> {
    (void)co_await attente.recevoir();
    *fini = true;
  });
  rendu = true;
  EXPECT_FALSE(fini->load()) << "le posteur a attendu la fin de la tâche";
  {
    std::lock_guard g(verrou);
    feu_partage->envoyer({});
    feu_partage.reset();
  }
  garde_fou.request_stop();
  garde_fou.join();
  EXPECT_TRUE(attendre_sur_fil_maitre(*maitre, [fini](ContexteDuMaitre) -> boost::asio::awaitable<bool> {
    for (int i = 0; i < 1000 && !*fini; ++i) co_await essais::dormir(1ms);
    co_return fini->load();
  }));
}

// A caller of sur_fil_maitre that gives up does not disturb the work: it
// still runs to its end and its result is dropped.
TEST(Maitre, AbandonnerLAttenteDeSurFilMaitreNArretePasLaTache) {
  MaitreDeTest maitre;
  auto fini = std::make_shared<std::atomic<bool>>(false);
  auto resultat = std::make_shared<int>(42);
  {
    boost::asio::io_context contexte(1);
    boost::asio::co_spawn(contexte, sur_fil_maitre(*maitre, [fini, resultat](ContexteDuMaitre) -> boost::asio::awaitable<std::shared_ptr<int>> {
      co_await essais::dormir(20ms);
      *fini = true;
      co_return resultat;
    }), [](std::exception_ptr, std::shared_ptr<int>) { ADD_FAILURE() << "l'attente a été abandonnée"; });
    contexte.run_for(5ms);
  }
  EXPECT_FALSE(fini->load());
  EXPECT_TRUE(attendre_sur_fil_maitre(*maitre, [fini](ContexteDuMaitre) -> boost::asio::awaitable<bool> {
    for (int i = 0; i < 1000 && !*fini; ++i) co_await essais::dormir(1ms);
    co_return fini->load();
  }));
  std::this_thread::sleep_for(5ms);
  EXPECT_EQ(resultat.use_count(), 1) << "le résultat non livré est lâché";
}

// A local task still waiting when the master thread ends is dropped where it
// stands: it never runs further and releases what it holds.
TEST(Maitre, UneTacheEnAttenteALaFinDuMaitreEstLachee) {
  MaitreDeTest maitre;
  auto tenu = std::make_shared<int>(0);
  auto reprise = std::make_shared<std::atomic<bool>>(false);
  sur_fil_maitre_bloquant(*maitre, [tenu, reprise](ContexteDuMaitre) -> boost::asio::awaitable<void> {
    co_await essais::dormir(10s);
    *reprise = true;
  });
  std::this_thread::sleep_for(5ms);
  const auto debut = std::chrono::steady_clock::now();
  maitre->arreter_et_joindre();
  EXPECT_LT(std::chrono::steady_clock::now() - debut, 2s);
  EXPECT_FALSE(reprise->load());
  EXPECT_EQ(tenu.use_count(), 1);
}

struct CasDArguments {
  const char* donnes;
  const char* transmis;
};

TEST(Maitre, RequeteNommeeRemplaceLesArgumentsVidesEtGardeLesAutres) {
  BranchementsDuMaitre branchements;
  branchements.tache_de_requete = [](ContexteDuMaitre, RequeteNommee r) -> boost::asio::awaitable<std::string> {
    co_return r.nom + "|" + r.arguments + "|" + (r.drapeau ? "vrai" : "faux");
  };
  MaitreDeTest maitre(std::move(branchements));
  const CasDArguments cas[] = {
      {"", "{}"},
      {" \t\n\f\r", "{}"},
      {" {\"a\":1} ", " {\"a\":1} "},
      {"\v", "\v"},  // not one of the five white-space bytes
  };
  for (const CasDArguments& c : cas) {
    EXPECT_EQ(essais::executer(requete_nommee(*maitre, "compte.etat", c.donnes)),
              std::string("compte.etat|") + c.transmis + "|vrai");
  }
}

TEST(Maitre, CoeurPretQuandLaCaseDuMoteurEstPosee) {
  MaitreDeTest maitre;
  EXPECT_FALSE(essais::executer(coeur_pret(*maitre)));
  sur_fil_maitre_bloquant(*maitre, [](ContexteDuMaitre c) -> boost::asio::awaitable<void> {
    c.etat->emprunter()->moteur = std::make_shared<CaseDuMoteur>();
    co_return;
  });
  EXPECT_TRUE(essais::executer(coeur_pret(*maitre)));
}

// --- Fatal errors ---------------------------------------------------------

class MaitreMort : public testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(MaitreMort, PosterDepuisLeFilMaitre) {
  EXPECT_DEATH(
      {
        MaitreDeTest maitre;
        std::shared_ptr<Maitre> partage = maitre.partage();
        sur_fil_maitre_bloquant(*maitre, [partage](ContexteDuMaitre) -> boost::asio::awaitable<void> {
          partage->poster([](ContexteDuMaitre) {});
          co_return;
        });
        std::this_thread::sleep_for(5s);
      },
      "le fil maître ne s'attend pas lui-même : Maitre::lancer");
}

TEST_F(MaitreMort, PosterAUnMaitreArrete) {
  EXPECT_DEATH(
      {
        MaitreDeTest maitre;
        maitre->arreter_et_joindre();
        maitre->poster([](ContexteDuMaitre) {});
      },
      "le fil maître est arrêté");
}

// Ends the master thread while a waiter waits for an unfinished task.
void attendre_une_tache_lachee(bool bloquant) {
  MaitreDeTest maitre;
  auto signal = fil::Signal::creer();
  std::shared_ptr<Maitre> partage = maitre.partage();
  std::thread arret([partage] {
    std::this_thread::sleep_for(20ms);
    partage->arreter_et_joindre();
  });
  arret.detach();
  auto tache = [attente = std::move(signal.second)](ContexteDuMaitre) mutable -> boost::asio::awaitable<int> {
    (void)co_await attente.recevoir();
    co_return 1;
  };
  if (bloquant) {
    (void)attendre_sur_fil_maitre(*maitre, std::move(tache));
  } else {
    (void)essais::executer(sur_fil_maitre(*maitre, std::move(tache)));
  }
}

TEST_F(MaitreMort, UneTacheAttendueLacheeALaFinDuMaitre) {
  EXPECT_DEATH(attendre_une_tache_lachee(false), "la tâche du fil maître a paniqué");
  EXPECT_DEATH(attendre_une_tache_lachee(true), "la tâche du fil maître a paniqué");
}

TEST_F(MaitreMort, PlacerUneTacheHorsDuFilMaitre) {
  EXPECT_DEATH(
      {
        MaitreDeTest maitre;
        essais::executer(sur_fil_reseau(maitre->reseau(), []() -> boost::asio::awaitable<int> {
          lancer_sur_fil_maitre([]() -> boost::asio::awaitable<void> { co_return; }());
          co_return 0;
        }));
      },
      "lancer_sur_fil_maitre hors d'un ensemble de tâches locales");
  EXPECT_DEATH(
      {
        MaitreDeTest maitre;
        essais::executer(dans_la_reserve(maitre->reserve(), [] {
          lancer_sur_fil_maitre([]() -> boost::asio::awaitable<void> { co_return; }());
        }));
      },
      "lancer_sur_fil_maitre hors d'un ensemble de tâches locales");
}

TEST_F(MaitreMort, UnEchecDansUnTravailOuUneTache) {
  EXPECT_DEATH(
      {
        MaitreDeTest maitre;
        maitre->poster([](ContexteDuMaitre) { throw std::runtime_error("travail cassé"); });
        std::this_thread::sleep_for(5s);
      },
      "un travail du fil maître a échoué : travail cassé");
  EXPECT_DEATH(
      {
        MaitreDeTest maitre;
        sur_fil_maitre_bloquant(*maitre, [](ContexteDuMaitre) -> boost::asio::awaitable<void> {
          throw std::runtime_error("tâche cassée");
          co_return;
        });
        std::this_thread::sleep_for(5s);
      },
      "une tâche du fil maître a échoué : tâche cassée");
}

}  // namespace
}  // namespace orvath::coeur
