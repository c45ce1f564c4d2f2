#pragma once

// Helpers of the bridge tests: a started core whose request task is the
// bridge's, with a fixed host clock, and a recorder of the topics that the
// change feed delivers.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "coeur/fil/tests/outils_fil.hpp"
#include "coeur/tests/maitre_de_test.hpp"
#include "coeur/horloge.hpp"
#include "coeur/maitre.hpp"
#include "coeur/pont/pont.hpp"

namespace orvath::coeur::pont::essais {

using coeur::essais::dormir;
using coeur::essais::executer;

// The topics delivered by the change feed, in delivery order.
class SujetsRecus {
 public:
  AbonneDuFil abonne() {
    return [this](std::string_view sujet) {
      std::lock_guard g(verrou_);
      sujets_.emplace_back(sujet);
      condition_.notify_all();
    };
  }
  // Waits (up to two seconds) until at least `n` topics came; answers them.
  std::vector<std::string> attendre(std::size_t n) {
    std::unique_lock g(verrou_);
    condition_.wait_for(g, std::chrono::seconds(2), [&] { return sujets_.size() >= n; });
    return sujets_;
  }
  // What came within a short while (for "nothing more came").
  std::vector<std::string> apres_un_moment() {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    std::lock_guard g(verrou_);
    return sujets_;
  }
  void vider() {
    std::lock_guard g(verrou_);
    sujets_.clear();
  }

 private:
  std::mutex verrou_;
  std::condition_variable condition_;
  std::vector<std::string> sujets_;
};

class HorlogeFixe final : public Horloge {
 public:
  explicit HorlogeFixe(std::int64_t decalage) : decalage_(decalage) {}
  std::int64_t decalage_horaire() const override { return decalage_; }

 private:
  std::int64_t decalage_;
};

// A started core whose requests go through `pont`, joined at the end.
class CoeurAvecPont {
 public:
  explicit CoeurAvecPont(std::shared_ptr<Pont> pont, std::int64_t decalage = 3600) : pont_(std::move(pont)) {
    BranchementsDuMaitre branchements;
    pont_->brancher(branchements);
    Maitre::Parametres p;
    p.dossier = "/nulle-part";
    p.horloge = std::make_shared<HorlogeFixe>(decalage);
    p.abonne = sujets.abonne();
    p.branchements = std::make_shared<const BranchementsDuMaitre>(std::move(branchements));
    maitre_ = Maitre::lancer(std::move(p));
  }
  ~CoeurAvecPont() { maitre_->arreter_et_joindre(); }

  Maitre& maitre() const { return *maitre_; }
  const std::shared_ptr<Maitre>& partage() const { return maitre_; }
  Pont& pont() const { return *pont_; }

  // A named request from this (host) thread.
  std::string requete(std::string nom, std::string arguments = "{}") {
    return executer(requete_nommee(*maitre_, std::move(nom), std::move(arguments)));
  }
  std::string immediate(std::string nom, std::string arguments = "{}") {
    return executer(pont_->requete_immediate(*maitre_, std::move(nom), std::move(arguments)));
  }

  SujetsRecus sujets;

 private:
  std::shared_ptr<Pont> pont_;
  std::shared_ptr<Maitre> maitre_;
};

}  // namespace orvath::coeur::pont::essais
