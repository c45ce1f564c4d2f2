// The decision delivery task on a started core's master thread: decisions
// reach the hook server on announcement, on the periodic wake-up, and once
// the supervision exists; the task ends once the host is gone.

#include <gtest/gtest.h>

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <atomic>
#include <mutex>
#include <thread>

#include "bureau/coeur/livraison_des_decisions.hpp"
#include "bureau/coeur/tests/maitre_d_essai.hpp"
#include "coeur/fil/taches_locales.hpp"

namespace orvath::bureau {
namespace {

using namespace std::chrono_literals;
using Horloge = std::chrono::steady_clock;

// The supervision's part as the delivery sees it: a flag for its existence,
// a list of pending decisions, and an announcement that wakes the wait.
class SupervisionDEssai final : public SupervisionDesDecisions {
 public:
  bool presente(coeur::ContexteDuMaitre&) override { return existe; }

  boost::asio::awaitable<void> attendre_annonce(coeur::ContexteDuMaitre&, std::chrono::milliseconds delai) override {
    if (std::exchange(annonce_, false)) co_return;
    boost::asio::steady_timer minuterie(co_await boost::asio::this_coro::executor, delai);
    minuterie_ = &minuterie;
    boost::system::error_code ignoree;
    co_await minuterie.async_wait(boost::asio::redirect_error(boost::asio::use_awaitable, ignoree));
    minuterie_ = nullptr;
    annonce_ = false;
  }

  std::vector<std::pair<std::string, std::string>> prendre_decisions(coeur::ContexteDuMaitre&) override {
    std::lock_guard garde(verrou_);
    return std::exchange(en_attente_, {});
  }

  // From the test's thread; the announcement runs on the master thread.
  void decider(const coeur::Maitre& maitre, std::string cle, bool annoncer) {
    {
      std::lock_guard garde(verrou_);
      en_attente_.emplace_back(std::move(cle), "{\"behavior\":\"allow\"}\n");
    }
    if (annoncer) {
      maitre.poster([this](coeur::ContexteDuMaitre) {
        annonce_ = true;
        if (minuterie_ != nullptr) minuterie_->cancel();
      });
    }
  }

  std::atomic<bool> existe = false;

 private:
  std::mutex verrou_;
  std::vector<std::pair<std::string, std::string>> en_attente_;
  boost::asio::steady_timer* minuterie_ = nullptr;  // master thread only
  bool annonce_ = false;                            // master thread only
};

class LivraisonDesDecisions : public ::testing::Test {
 protected:
  void lancer(const RythmeDeLivraison& rythme) {
    maitre.partage()->poster([this, rythme](coeur::ContexteDuMaitre contexte) {
      coeur::lancer_sur_fil_maitre([](LivraisonDesDecisions* test, coeur::ContexteDuMaitre c,
                                      RythmeDeLivraison r) -> boost::asio::awaitable<void> {
        co_await livrer_decisions_en_boucle(
            test->hote, test->supervision, std::move(c),
            [test](std::string_view cle, std::string texte) {
              std::lock_guard garde(test->verrou);
              test->remises.push_back({std::string(cle), std::move(texte), Horloge::now()});
            },
            r);
        test->finie = true;
      }(this, std::move(contexte), rythme));
    });
  }

  // When the decision for `cle` reached the server.
  std::optional<Horloge::time_point> remise_de(std::string_view cle, std::chrono::milliseconds delai = 3s) {
    const auto limite = Horloge::now() + delai;
    while (Horloge::now() < limite) {
      {
        std::lock_guard garde(verrou);
        for (const auto& r : remises) {
          if (r.cle == cle) return r.quand;
        }
      }
      std::this_thread::sleep_for(2ms);
    }
    return std::nullopt;
  }

  struct Remise {
    std::string cle;
    std::string texte;
    Horloge::time_point quand;
  };
  std::shared_ptr<int> hote_fort = std::make_shared<int>(0);
  std::weak_ptr<const void> hote = hote_fort;
  std::shared_ptr<SupervisionDEssai> supervision = std::make_shared<SupervisionDEssai>();
  std::mutex verrou;
  std::vector<Remise> remises;
  std::atomic<bool> finie = false;
  essai::MaitreDEssai maitre;
};

TEST_F(LivraisonDesDecisions, AnnonceeOuAuReveil) {
  supervision->existe = true;
  lancer({2500ms, 100ms});
  std::this_thread::sleep_for(50ms);

  // Announced: at once, well before the wake-up.
  auto debut = Horloge::now();
  supervision->decider(*maitre, "annoncee", true);
  auto quand = remise_de("annoncee");
  ASSERT_TRUE(quand);
  EXPECT_LT(*quand - debut, 1500ms);

  // Not announced: carried at the periodic wake-up.
  debut = Horloge::now();
  supervision->decider(*maitre, "oubliee", false);
  quand = remise_de("oubliee", 6s);
  ASSERT_TRUE(quand);
  std::lock_guard garde(verrou);
  ASSERT_EQ(remises.size(), 2u);
  EXPECT_EQ(remises[0].texte, "{\"behavior\":\"allow\"}\n");
}

TEST_F(LivraisonDesDecisions, AvantQueLaSupervisionExiste) {
  lancer({20s, 150ms});
  supervision->decider(*maitre, "tot", false);
  std::this_thread::sleep_for(400ms);
  EXPECT_FALSE(remise_de("tot", 0ms)) << "nothing is taken while the supervision does not exist";
  const auto debut = Horloge::now();
  supervision->existe = true;
  const auto quand = remise_de("tot");
  ASSERT_TRUE(quand);
  EXPECT_LT(*quand - debut, 2s);
}

TEST_F(LivraisonDesDecisions, FinieQuandLHoteDisparait) {
  supervision->existe = true;
  lancer({200ms, 100ms});
  std::this_thread::sleep_for(50ms);
  hote_fort.reset();
  const auto limite = Horloge::now() + 2s;
  while (!finie && Horloge::now() < limite) std::this_thread::sleep_for(5ms);
  EXPECT_TRUE(finie);
  supervision->decider(*maitre, "apres", true);
  EXPECT_FALSE(remise_de("apres", 300ms));
}

}  // namespace
}  // namespace orvath::bureau
