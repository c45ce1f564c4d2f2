#pragma once
// The error scopes, the uncaptured-error handler and the loss state of one
// device, shared by the backends. Thread-safe: a backend may report from
// any thread, and the callbacks run outside the lock.

#include <atomic>
#include <expected>
#include <mutex>
#include <optional>
#include <vector>

#include "cadriciel/gpu/objets.hpp"

namespace orvath::cadriciel::gpu {

class SuiviErreurs {
 public:
  void empiler(TypeErreur filtre);
  std::expected<std::optional<ErreurGpu>, ErreurGpu> depiler();
  // Gives the error to the innermost matching scope, else to the handler.
  // Errors of a lost device are dropped, as they mean nothing any more.
  void signaler(ErreurGpu erreur);
  void sur_non_capturee(RappelErreur rappel);
  void sur_perte(RappelPerte rappel);
  // Marks the device lost and calls the loss callback, once.
  void perdre(RaisonPerte raison, const std::string& message);
  bool perdu() const { return perdu_.load(); }

 private:
  struct Portee {
    TypeErreur filtre;
    std::optional<ErreurGpu> erreur;
  };
  std::mutex verrou_;
  std::vector<Portee> portees_;
  RappelErreur rappel_erreur_;
  RappelPerte rappel_perte_;
  std::atomic<bool> perdu_{false};
};

}  // namespace orvath::cadriciel::gpu
