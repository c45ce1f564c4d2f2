#pragma once
// A sample clock that moves only when the test says: `avancer` jumps it
// and wakes the sample thread, which then runs what has come due.

#include <mutex>
#include <vector>

#include "bureau/exemple/horloge_exemple.hpp"

namespace orvath::bureau::exemple::essai {

class HorlogeDEssai final : public HorlogeExemple {
 public:
  explicit HorlogeDEssai(std::int64_t secondes_unix) : origine_ms_(secondes_unix * 1000) {}

  Instant maintenant() const override {
    std::lock_guard garde(verrou_);
    return instant_;
  }
  std::int64_t millisecondes_unix() const override {
    std::lock_guard garde(verrou_);
    return origine_ms_ + std::chrono::duration_cast<std::chrono::milliseconds>(instant_ - Instant{}).count();
  }
  std::int64_t secondes_unix() const override {
    const std::int64_t ms = millisecondes_unix();
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
  }
  void attendre(std::unique_lock<std::mutex>& verrou, std::condition_variable& cv, Instant) const override {
    cv.wait(verrou);
  }
  void abonner(std::weak_ptr<std::function<void()>> reveil) const override {
    std::lock_guard garde(verrou_);
    abonnes_.push_back(std::move(reveil));
  }

  void avancer(Duree duree) {
    std::vector<std::weak_ptr<std::function<void()>>> abonnes;
    {
      std::lock_guard garde(verrou_);
      instant_ += duree;
      abonnes = abonnes_;
    }
    for (auto& faible : abonnes) {
      if (auto reveil = faible.lock()) (*reveil)();
    }
  }

 private:
  mutable std::mutex verrou_;
  Instant instant_{};
  std::int64_t origine_ms_ = 0;
  mutable std::vector<std::weak_ptr<std::function<void()>>> abonnes_;
};

}  // namespace orvath::bureau::exemple::essai
