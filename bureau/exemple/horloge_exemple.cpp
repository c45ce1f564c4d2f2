#include "bureau/exemple/horloge_exemple.hpp"

#include "coeur/fil/fil_nomme.hpp"

namespace orvath::bureau::exemple {

namespace {

class HorlogeSysteme final : public HorlogeExemple {
 public:
  Instant maintenant() const override { return std::chrono::steady_clock::now(); }
  std::int64_t secondes_unix() const override {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  }
  std::int64_t millisecondes_unix() const override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  }
  void attendre(std::unique_lock<std::mutex>& verrou, std::condition_variable& cv,
                Instant echeance) const override {
    cv.wait_until(verrou, echeance);
  }
};

}  // namespace

void HorlogeExemple::abonner(std::weak_ptr<std::function<void()>>) const {}

std::shared_ptr<const HorlogeExemple> horloge_systeme_exemple() {
  static const auto horloge = std::make_shared<const HorlogeSysteme>();
  return horloge;
}

MinuterieExemple::MinuterieExemple(std::shared_ptr<const HorlogeExemple> horloge) : horloge_(std::move(horloge)) {}

std::shared_ptr<MinuterieExemple> MinuterieExemple::creer(std::shared_ptr<const HorlogeExemple> horloge) {
  auto m = std::make_shared<MinuterieExemple>(std::move(horloge));
  // A jump of a test clock wakes the thread, which looks again at what is
  // due.
  std::weak_ptr<MinuterieExemple> faible = m;
  m->abonnement_ = std::make_shared<std::function<void()>>([faible] {
    if (auto minuterie = faible.lock()) {
      std::lock_guard garde(minuterie->verrou_);
      minuterie->reveil_.notify_all();
    }
  });
  m->horloge_->abonner(m->abonnement_);
  return m;
}

std::expected<void, std::error_code> MinuterieExemple::lancer(std::move_only_function<bool()> battement) {
  {
    std::lock_guard garde(verrou_);
    Planifiee p;
    p.rang = rang_++;
    p.battement = std::move(battement);
    taches_.emplace(Cle{horloge_->maintenant() + std::chrono::seconds(1), p.rang}, std::move(p));
  }
  auto fil = coeur::lancer_fil("exemple", coeur::pile_par_defaut, [moi = shared_from_this()] { moi->boucle(); });
  if (!fil) return std::unexpected(fil.error());
  fil->detacher();
  return {};
}

void MinuterieExemple::planifier(Duree delai, Tache tache) {
  std::unique_lock garde(verrou_);
  if (finie_) {
    garde.unlock();
    return;  // dropped: whoever awaits its effect learns that it will not come
  }
  Planifiee p;
  p.rang = rang_++;
  p.tache = std::move(tache);
  taches_.emplace(Cle{horloge_->maintenant() + delai, p.rang}, std::move(p));
  reveil_.notify_all();
}

void MinuterieExemple::boucle() {
  std::unique_lock garde(verrou_);
  for (;;) {
    if (taches_.empty()) break;  // no beat left: the thread ended it
    auto premiere = taches_.begin();
    const auto echeance = premiere->first.first;
    if (echeance > horloge_->maintenant()) {
      en_attente_ = true;
      repos_.notify_all();
      horloge_->attendre(garde, reveil_, echeance);
      en_attente_ = false;
      continue;
    }
    auto noeud = taches_.extract(premiere);
    garde.unlock();
    Planifiee p = std::move(noeud.mapped());
    noeud = {};
    bool continuer = true;
    if (p.battement) {
      continuer = p.battement();
    } else {
      p.tache();
      p.tache = nullptr;  // its captures go before the lock is taken again
    }
    if (!continuer) {
      p = {};
      garde.lock();
      break;
    }
    garde.lock();
    if (p.battement) {
      Planifiee suivant;
      suivant.rang = rang_++;
      suivant.battement = std::move(p.battement);
      taches_.emplace(Cle{echeance + std::chrono::seconds(1), suivant.rang}, std::move(suivant));
    }
  }
  finie_ = true;
  auto restantes = std::move(taches_);
  taches_.clear();
  repos_.notify_all();
  garde.unlock();
  // Dropped outside the lock: a task's captures may hold what plans more.
  restantes.clear();
}

bool MinuterieExemple::attendre_le_repos(std::chrono::milliseconds delai) {
  std::unique_lock garde(verrou_);
  return repos_.wait_for(garde, delai, [&] {
    if (finie_) return true;
    if (!en_attente_) return false;
    return taches_.empty() || taches_.begin()->first.first > horloge_->maintenant();
  }) && !finie_;
}

bool MinuterieExemple::terminee() const {
  std::lock_guard garde(verrou_);
  return finie_;
}

}  // namespace orvath::bureau::exemple
