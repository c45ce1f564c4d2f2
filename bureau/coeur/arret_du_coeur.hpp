#pragma once
// The stop of the headless core as the threads that post to the master
// thread see it: once the stop is announced no new job is posted, so a hook
// connection that arrives while the core stops is closed unanswered instead
// of posting to a master thread that has ended (a fatal error).

#include <mutex>
#include <shared_mutex>
#include <string_view>

namespace orvath::bureau {

inline constexpr std::string_view texte_coeur_arrete = "le cœur s'arrête";

class ArretDuCoeur {
 public:
  // Runs `poster` unless the stop was announced; true when it ran. The
  // stop waits for a `poster` under way to return.
  template <class F>
  bool si_en_marche(F&& poster) {
    std::shared_lock garde(verrou_);
    if (arrete_) return false;
    poster();
    return true;
  }

  // Whether the stop was announced.
  bool annonce() {
    std::shared_lock garde(verrou_);
    return arrete_;
  }

  // Announces the stop; from its return no `poster` runs.
  void annoncer() {
    std::unique_lock garde(verrou_);
    arrete_ = true;
  }

 private:
  std::shared_mutex verrou_;
  bool arrete_ = false;
};

}  // namespace orvath::bureau
