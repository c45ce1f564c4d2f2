#pragma once

#include <cstdint>

namespace orvath::kit::rendu_gpu {

// A fast non-cryptographic multiplicative hash (rotate, xor, multiply by an
// odd constant per word), for hash-map keys built from a few integers.
class HachageRapide {
 public:
  explicit HachageRapide(std::uint64_t graine = 0) : etat_(graine) {}

  void ajouter(std::uint64_t mot) {
    etat_ = ((etat_ << 5) | (etat_ >> 59)) ^ mot;
    etat_ *= 0x51'7c'c1'b7'27'22'0a'95ull;
  }

  std::uint64_t valeur() const { return etat_; }

 private:
  std::uint64_t etat_;
};

}  // namespace orvath::kit::rendu_gpu
