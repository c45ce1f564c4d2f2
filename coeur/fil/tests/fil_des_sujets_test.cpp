// The change feed: repeated marks of a waiting topic are dropped, topics are
// delivered once in the order of their first mark, one delay after the first
// mark, on the network thread; a mark made during a delivery starts another.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "coeur/fil/fil_des_sujets.hpp"
#include "coeur/fil/tests/outils_fil.hpp"

namespace orvath::coeur {
namespace {

using namespace std::chrono_literals;
using Horloge = std::chrono::steady_clock;

// Records what the subscriber receives, cut into deliveries: calls of one
// delivery follow each other at once, deliveries are a delay apart.
class Abonne {
 public:
  AbonneDuFil fonction(FilDesSujets* flux_pour_remarquer = nullptr) {
    return [this, flux_pour_remarquer](std::string_view sujet) {
      std::lock_guard g(verrou_);
      const auto maintenant = Horloge::now();
      if (livraisons_.empty() || maintenant - dernier_appel_ > 8ms) livraisons_.push_back({maintenant, {}});
      livraisons_.back().sujets.emplace_back(sujet);
      dernier_appel_ = maintenant;
      sur_le_reseau_ = sur_le_reseau_ && identite_du_fil_courant() == reseau_;
      if (flux_pour_remarquer && sujet == "a") flux_pour_remarquer->signaler("b");
      cv_.notify_all();
    };
  }
  void reseau_attendu(IdentiteDeFil reseau) { reseau_ = reseau; }

  struct Livraison {
    Horloge::time_point quand;
    std::vector<std::string> sujets;
  };
  // Waits until `n` topics have arrived, then a little more to see extra ones.
  std::vector<Livraison> attendre(std::size_t n, std::chrono::milliseconds limite = 5s) {
    std::unique_lock g(verrou_);
    cv_.wait_for(g, limite, [&] {
      std::size_t total = 0;
      for (auto& l : livraisons_) total += l.sujets.size();
      return total >= n;
    });
    g.unlock();
    std::this_thread::sleep_for(40ms);
    g.lock();
    return livraisons_;
  }
  bool sur_le_reseau() const { return sur_le_reseau_; }

 private:
  std::mutex verrou_;
  std::condition_variable cv_;
  std::vector<Livraison> livraisons_;
  Horloge::time_point dernier_appel_;
  IdentiteDeFil reseau_;
  bool sur_le_reseau_ = true;
};

// Holds the network thread busy until released, so that marks made
// meanwhile all fall before the delivery takes the list, however slowly a
// loaded machine makes them.
class Bouchon {
 public:
  explicit Bouchon(const PoigneeReseau& reseau) {
    reseau.lancer([](std::shared_ptr<Etat> e) -> boost::asio::awaitable<void> {
      {
        std::unique_lock g(e->verrou);
        e->cv.wait(g, [&] { return e->libre; });
      }
      co_return;
    }(etat_));
  }
  ~Bouchon() { liberer(); }
  void liberer() {
    {
      std::lock_guard g(etat_->verrou);
      etat_->libre = true;
    }
    etat_->cv.notify_all();
  }

 private:
  struct Etat {
    std::mutex verrou;
    std::condition_variable cv;
    bool libre = false;
  };
  std::shared_ptr<Etat> etat_ = std::make_shared<Etat>();
};

// Every topic delivered, in delivery order, whatever the cut into deliveries.
std::vector<std::string> tous_les_sujets(const std::vector<Abonne::Livraison>& livraisons) {
  std::vector<std::string> sujets;
  for (const auto& l : livraisons) sujets.insert(sujets.end(), l.sujets.begin(), l.sujets.end());
  return sujets;
}

struct CasDeMarques {
  std::vector<std::string> marques;
  std::vector<std::string> livres;
};

TEST(FilDesSujets, DedoublonneEtGardeLOrdreDesPremieresMarques) {
  const CasDeMarques cas[] = {
      {{"messages", "compte", "messages"}, {"messages", "compte"}},
      {{""}, {""}},
      {{"a", "a", "a"}, {"a"}},
      {{"ab", "a", "abc", "a", "ab"}, {"ab", "a", "abc"}},
      {{"communautes.fil", "communautes", "communautes.fil", "mail"}, {"communautes.fil", "communautes", "mail"}},
  };
  for (const CasDeMarques& c : cas) {
    SCOPED_TRACE(c.marques.size());
    essais::ReseauDeTest reseau;
    Abonne abonne;
    abonne.reseau_attendu(reseau.identite());
    FilDesSujets flux(reseau.poignee(), abonne.fonction());
    const auto debut = Horloge::now();
    {
      Bouchon bouchon(reseau.poignee());
      for (const auto& m : c.marques) signaler_sujet(flux, m);
    }
    auto livraisons = abonne.attendre(c.livres.size());
    ASSERT_FALSE(livraisons.empty());
    EXPECT_EQ(tous_les_sujets(livraisons), c.livres) << "une seule fois chacun, dans l'ordre des premières marques";
    EXPECT_GE(livraisons[0].quand - debut, 16ms) << "pas avant le délai";
    EXPECT_TRUE(abonne.sur_le_reseau());
  }
}

// Eight threads mark the same topics at once, many times each, while the
// network thread is held busy: one delivery brings each topic once.
TEST(FilDesSujets, UneRafaleDeHuitFilsLivreChaqueSujetUneFois) {
  essais::ReseauDeTest reseau;
  Abonne abonne;
  FilDesSujets flux(reseau.poignee(), abonne.fonction());
  const std::vector<std::string> sujets = {"messages", "compte", "reglages", "mail", "notes", "claude"};

  auto bouchon = std::make_unique<Bouchon>(reseau.poignee());

  std::atomic<int> prets{0};
  std::vector<std::thread> fils;
  for (int f = 0; f < 8; ++f) {
    fils.emplace_back([&, f] {
      ++prets;
      while (prets.load() < 8) std::this_thread::yield();
      for (int tour = 0; tour < 50; ++tour) {
        for (std::size_t i = 0; i < sujets.size(); ++i) flux.signaler(sujets[(i + f) % sujets.size()]);
      }
    });
  }
  for (auto& f : fils) f.join();
  bouchon.reset();

  auto recus = tous_les_sujets(abonne.attendre(sujets.size()));
  std::sort(recus.begin(), recus.end());
  auto attendus = sujets;
  std::sort(attendus.begin(), attendus.end());
  EXPECT_EQ(recus, attendus);
}

TEST(FilDesSujets, UneMarquePendantLaLivraisonEnCommenceUneAutre) {
  essais::ReseauDeTest reseau;
  Abonne abonne;
  FilDesSujets flux;
  flux = FilDesSujets(reseau.poignee(), abonne.fonction(&flux));
  {
    Bouchon bouchon(reseau.poignee());
    flux.signaler("a");
    flux.signaler("c");
  }
  auto livraisons = abonne.attendre(3);
  EXPECT_EQ(tous_les_sujets(livraisons), (std::vector<std::string>{"a", "c", "b"}))
      << "la marque faite pendant la livraison n'entre pas dans celle-ci";
  ASSERT_GE(livraisons.size(), 2u);
  EXPECT_EQ(livraisons.back().sujets, (std::vector<std::string>{"b"}));
  EXPECT_GE(livraisons.back().quand - livraisons.front().quand, 16ms) << "elle attend son propre délai";
}

TEST(FilDesSujets, RienNEstLivreUneFoisLeReseauFini) {
  essais::ReseauDeTest reseau;
  Abonne abonne;
  FilDesSujets flux(reseau.poignee(), abonne.fonction());
  reseau.arreter();
  flux.signaler("messages");
  EXPECT_TRUE(abonne.attendre(1, 100ms).empty());
}

}  // namespace
}  // namespace orvath::coeur
