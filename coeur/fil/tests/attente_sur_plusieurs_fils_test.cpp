// Waits on a runtime that several threads run: a waker on another thread
// races the waiter on its way to parking, many times over. Each waiting task
// has its own strand; a wait on the bare runtime is refused in checking
// builds, since there the wake-up could run before the waiter parks and be
// lost.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>

#include "coeur/fil/canal_async.hpp"
#include "coeur/fil/executeur_sequentiel.hpp"
#include "coeur/fil/tous.hpp"
#include "coeur/fil/un_coup.hpp"
#include "coeur/fil/verrou_async.hpp"

namespace orvath::coeur::fil {
namespace {

using namespace std::chrono_literals;
namespace asio = boost::asio;

// A runtime run by two threads for one test, stopped and joined at the end
// (a waiter that never woke is dropped with it instead of hanging the test).
class RuntimeADeuxFils {
 public:
  RuntimeADeuxFils() {
    for (auto& f : fils_) f = std::thread([this] { contexte.run(); });
  }
  ~RuntimeADeuxFils() {
    garde_.reset();
    contexte.stop();
    for (auto& f : fils_) f.join();
  }

  asio::io_context contexte{2};

 private:
  asio::executor_work_guard<asio::io_context::executor_type> garde_{contexte.get_executor()};
  std::thread fils_[2];
};

// Counts finished rounds; the test waits for all of them, at most a minute.
class Compteur {
 public:
  void un_de_plus() {
    std::lock_guard g(verrou_);
    ++n_;
    fin_.notify_all();
  }
  bool attendre(long total) {
    std::unique_lock g(verrou_);
    return fin_.wait_for(g, 60s, [&] { return n_ >= total; });
  }
  long valeur() {
    std::lock_guard g(verrou_);
    return n_;
  }

 private:
  std::mutex verrou_;
  std::condition_variable fin_;
  long n_ = 0;
};

constexpr long tours = 100'000;

// Rounds chained on the runtime itself: in each, a waiter on its own strand
// awaits a one-shot whose value a handler on the bare runtime (so usually on
// the other thread) sends once the waiter is on its way to parking, after a
// delay that sweeps the moments of its registration. The sender's thread is
// then free at once to run the wake-up it posted, inside the waiter's window
// if the waiter's executor let it.
struct Course {
  std::atomic<long> tour{0};
  long justes = 0;
  Compteur fin;
};

void lancer_le_tour(asio::io_context& contexte, Course& course) {
  if (course.tour == tours) {
    course.fin.un_de_plus();
    return;
  }
  auto [envoi, reception] = UnCoup<long>::creer();
  auto en_route = std::make_shared<std::atomic<bool>>(false);
  const long i = course.tour.load();
  asio::co_spawn(
      asio::make_strand(contexte),
      [](UnCoup<long>::Recepteur r, std::shared_ptr<std::atomic<bool>> en_route, long attendu,
         asio::io_context& contexte, Course& course) -> asio::awaitable<void> {
        en_route->store(true, std::memory_order_release);
        auto v = co_await r.recevoir();
        if (v && *v == attendu) ++course.justes;
        ++course.tour;
        lancer_le_tour(contexte, course);
      }(std::move(reception), en_route, i, contexte, course),
      asio::detached);
  asio::post(contexte, [e = std::move(envoi), en_route, i]() mutable {
    while (!en_route->load(std::memory_order_acquire)) std::this_thread::yield();
    for (long k = 0, n = i % 512; k < n; ++k) asm volatile("");
    e.envoyer(i);
  });
}

TEST(AttenteSurPlusieursFils, UnCoupEnvoyeDeLAutreFilNeSePerdJamais) {
  Course course;
  RuntimeADeuxFils runtime;
  asio::post(runtime.contexte, [&] { lancer_le_tour(runtime.contexte, course); });
  ASSERT_TRUE(course.fin.attendre(1)) << "réveil perdu au tour " << course.tour.load();
  EXPECT_EQ(course.justes, tours);
}

TEST(AttenteSurPlusieursFils, CanalAsyncRecoitToutDUnAutreFil) {
  Compteur fini;
  long somme = 0;
  RuntimeADeuxFils runtime;
  auto [envoi, reception] = CanalAsync<long>::creer();
  asio::co_spawn(
      asio::make_strand(runtime.contexte),
      [](CanalAsync<long>::Recepteur r, long& s, Compteur& c) -> asio::awaitable<void> {
        for (;;) {
          auto v = co_await r.recevoir();
          if (!v) break;
          s += *v;
        }
        c.un_de_plus();
      }(std::move(reception), somme, fini),
      asio::detached);
  std::thread envoyeur([e = std::move(envoi)]() mutable {
    for (long i = 1; i <= tours; ++i) {
      e.envoyer(i);
      // Leave the receiver time to empty the queue and park now and then.
      if (i % 64 == 0) std::this_thread::yield();
    }
  });
  envoyeur.join();
  ASSERT_TRUE(fini.attendre(1)) << "le récepteur attend encore";
  EXPECT_EQ(somme, tours * (tours + 1) / 2);
}

TEST(AttenteSurPlusieursFils, TousSurUnBrinAttendChaqueEnfant) {
  constexpr long series = 2'000;
  Compteur fini;
  std::atomic<long> justes{0};
  RuntimeADeuxFils runtime;
  for (long s = 0; s < series; ++s) {
    asio::co_spawn(
        asio::make_strand(runtime.contexte),
        [](RuntimeADeuxFils& rt, std::atomic<long>& j, Compteur& c) -> asio::awaitable<void> {
          // Each child waits for a value posted from the bare runtime.
          auto enfant = [](RuntimeADeuxFils& rt, int v) -> asio::awaitable<int> {
            auto [envoi, reception] = UnCoup<int>::creer();
            asio::post(rt.contexte, [e = std::move(envoi), v]() mutable { e.envoyer(v); });
            auto r = co_await reception.recevoir();
            co_return r.value_or(-1);
          };
          std::vector<asio::awaitable<int>> operations;
          for (int v = 0; v < 4; ++v) operations.push_back(enfant(rt, v));
          auto resultats = co_await tous(std::move(operations));
          if (resultats == std::vector<int>{0, 1, 2, 3}) j.fetch_add(1, std::memory_order_relaxed);
          c.un_de_plus();
        }(runtime, justes, fini),
        asio::detached);
  }
  ASSERT_TRUE(fini.attendre(series)) << "une attente de tous n'a pas fini";
  EXPECT_EQ(justes.load(), series);
}

TEST(ExecuteurSequentiel, ReconnaitLesBrinsEtLesRuntimesAUnFil) {
  asio::io_context un_fil(1);
  asio::io_context deux_fils(2);
  asio::io_context par_defaut;
  asio::thread_pool reserve(1);
  struct Cas {
    const char* nom;
    asio::any_io_executor executeur;
    bool sequentiel;
  };
  const Cas cas[] = {
      {"runtime à un fil", un_fil.get_executor(), true},
      {"runtime à un fil, travail suivi",
       asio::prefer(un_fil.get_executor(), asio::execution::outstanding_work.tracked), true},
      {"runtime à deux fils", deux_fils.get_executor(), false},
      {"runtime sans indication", par_defaut.get_executor(), false},
      {"brin d'un runtime à deux fils", asio::make_strand(deux_fils), true},
      {"brin d'un exécuteur quelconque", asio::make_strand(asio::any_io_executor(deux_fils.get_executor())), true},
      {"réserve de fils", reserve.get_executor(), false},
  };
  for (const auto& c : cas) EXPECT_EQ(est_sequentiel(c.executeur), c.sequentiel) << c.nom;
  reserve.join();
}

#if !defined(NDEBUG) || defined(ORVATH_VERIFICATIONS)
// A wait on the bare two-thread runtime is a fatal error that names the wait.
TEST(ExecuteurSequentielDeathTest, UneAttenteSansBrinSurDeuxFilsEstFatale) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto attendre_sur = [](auto operation_de) {
    RuntimeADeuxFils runtime;
    Compteur fini;
    asio::co_spawn(runtime.contexte, operation_de(fini), asio::detached);
    fini.attendre(1);
  };
  EXPECT_DEATH(attendre_sur([](Compteur& c) -> asio::awaitable<void> {
                 auto [envoi, reception] = UnCoup<int>::creer();
                 co_await reception.recevoir();
                 c.un_de_plus();
               }),
               "exécuteur à plusieurs fils sans brin : PointDeReveil::attendre_que");
  EXPECT_DEATH(attendre_sur([](Compteur& c) -> asio::awaitable<void> {
                 VerrouAsync<int> verrou(0);
                 auto tenu = verrou.essayer();
                 co_await verrou.verrouiller_avant(1ms);
                 c.un_de_plus();
               }),
               "exécuteur à plusieurs fils sans brin : VerrouAsync::verrouiller");
}
#endif

}  // namespace
}  // namespace orvath::coeur::fil
