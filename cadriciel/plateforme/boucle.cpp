#include "cadriciel/plateforme/boucle.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace orvath::cadriciel::plateforme {

std::expected<std::unique_ptr<Boucle>, Erreur> Boucle::creer(Horloge horloge) {
  const int eveil = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (eveil < 0)
    return std::unexpected(Erreur{fmt::format("le canal de réveil de la boucle ne s'ouvre pas : {}", std::strerror(errno))});
  if (!horloge) horloge = [] { return std::chrono::steady_clock::now(); };
  return std::unique_ptr<Boucle>(new Boucle(std::move(horloge), eveil));
}

Boucle::Boucle(Horloge horloge, int eveil) : horloge_(std::move(horloge)), eveil_(eveil) {}

Boucle::~Boucle() { ::close(eveil_); }

void Boucle::publier(std::function<void()> tache) {
  {
    std::lock_guard garde(verrou_);
    publiees_.push_back(std::move(tache));
  }
  const std::uint64_t un = 1;
  // A full counter already means "wake up"; nothing else can fail here.
  [[maybe_unused]] auto n = ::write(eveil_, &un, sizeof un);
}

void Boucle::arreter() {
  {
    std::lock_guard garde(verrou_);
    arret_demande_ = true;
  }
  const std::uint64_t un = 1;
  [[maybe_unused]] auto n = ::write(eveil_, &un, sizeof un);
}

IdMinuterie Boucle::minuterie(std::chrono::nanoseconds delai, std::function<void()> action) {
  const IdMinuterie id = prochain_id_++;
  const Instant echeance = horloge_() + std::max(delai, std::chrono::nanoseconds{0});
  minuteries_.emplace(std::pair{echeance, id}, std::move(action));
  echeances_.emplace(id, echeance);
  return id;
}

bool Boucle::annuler(IdMinuterie id) {
  const auto it = echeances_.find(id);
  if (it == echeances_.end()) return false;
  minuteries_.erase(std::pair{it->second, id});
  echeances_.erase(it);
  return true;
}

void Boucle::surveiller(int descripteur, std::function<void()> pret) {
  ne_plus_surveiller(descripteur);
  surveillances_.push_back({descripteur, std::move(pret)});
}

void Boucle::ne_plus_surveiller(int descripteur) {
  std::erase_if(surveillances_, [&](const Surveillance& s) { return s.descripteur == descripteur; });
}

void Boucle::avant_attente(std::function<void()> action) { avant_attente_.push_back(std::move(action)); }

std::optional<Instant> Boucle::prochaine_echeance() const {
  if (minuteries_.empty()) return std::nullopt;
  return minuteries_.begin()->first.first;
}

bool Boucle::travail_pret() const {
  {
    std::lock_guard garde(verrou_);
    if (!publiees_.empty()) return true;
  }
  const auto echeance = prochaine_echeance();
  return echeance && *echeance <= horloge_();
}

void Boucle::executer() {
  for (;;) {
    {
      std::lock_guard garde(verrou_);
      if (arret_demande_) {
        arret_demande_ = false;
        return;
      }
    }
    tourner(std::nullopt);
  }
}

void Boucle::vider_eveil() {
  std::uint64_t valeur;
  [[maybe_unused]] auto n = ::read(eveil_, &valeur, sizeof valeur);
}

void Boucle::executer_publiees() {
  std::vector<std::function<void()>> lot;
  {
    std::lock_guard garde(verrou_);
    lot.swap(publiees_);
  }
  for (auto& tache : lot) tache();
}

void Boucle::executer_minuteries_echues() {
  // Only the timers due at the start of the pass: a timer set by an action
  // with no delay waits for the next turn, so a chain of them cannot starve
  // the descriptors.
  const Instant limite = horloge_();
  const IdMinuterie dernier = prochain_id_;
  while (!minuteries_.empty()) {
    auto it = minuteries_.begin();
    if (it->first.first > limite || it->first.second >= dernier) break;
    auto action = std::move(it->second);
    echeances_.erase(it->first.second);
    minuteries_.erase(it);
    action();
  }
}

void Boucle::tourner(std::optional<std::chrono::nanoseconds> attente_max) {
  for (auto& action : avant_attente_) action();

  bool travail_en_attente;
  {
    std::lock_guard garde(verrou_);
    travail_en_attente = !publiees_.empty() || arret_demande_;
  }

  std::optional<std::chrono::nanoseconds> attente = attente_max;
  if (travail_en_attente) attente = std::chrono::nanoseconds{0};
  if (auto echeance = prochaine_echeance()) {
    const auto reste = std::max(*echeance - horloge_(), Instant::duration{0});
    const auto reste_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(reste);
    if (!attente || reste_ns < *attente) attente = reste_ns;
  }

  std::vector<pollfd> descripteurs;
  descripteurs.push_back({eveil_, POLLIN, 0});
  for (const auto& s : surveillances_) descripteurs.push_back({s.descripteur, POLLIN, 0});

  timespec delai{};
  timespec* delai_p = nullptr;
  if (attente) {
    delai.tv_sec = static_cast<time_t>(attente->count() / 1'000'000'000);
    delai.tv_nsec = static_cast<long>(attente->count() % 1'000'000'000);
    delai_p = &delai;
  }
  const int n = ::ppoll(descripteurs.data(), descripteurs.size(), delai_p, nullptr);
  if (n > 0 && (descripteurs[0].revents & POLLIN)) vider_eveil();

  executer_publiees();
  if (n > 0) {
    // Copy the handlers first: one of them may change the watched set.
    std::vector<std::function<void()>> prets;
    for (std::size_t i = 1; i < descripteurs.size(); ++i) {
      if (descripteurs[i].revents == 0) continue;
      for (const auto& s : surveillances_)
        if (s.descripteur == descripteurs[i].fd) prets.push_back(s.pret);
    }
    for (auto& pret : prets) pret();
  }
  executer_minuteries_echues();
}

}  // namespace orvath::cadriciel::plateforme
