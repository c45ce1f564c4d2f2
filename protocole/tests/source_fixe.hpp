// A random source for tests that hands out given bytes in order, so a test
// can fix every draw an operation makes and check their order and count.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

#include "protocole/aleatoire.hpp"
#include "protocole/canon.hpp"

namespace orvath::protocole::essais {

class SourceFixe final : public SourceAleatoire {
 public:
  explicit SourceFixe(Octets octets) : octets_(std::move(octets)) {}

  void remplir(std::span<std::uint8_t> sortie) override {
    const std::size_t reste = octets_.size() - position_;
    // A draw beyond the bytes given is a fault of the operation under test:
    // fail loudly, then fill with zeros so the test can go on to report.
    EXPECT_LE(sortie.size(), reste) << "tirage au-delà des octets prévus";
    const std::size_t n = std::min(sortie.size(), reste);
    std::copy_n(octets_.begin() + static_cast<std::ptrdiff_t>(position_), n, sortie.begin());
    std::fill(sortie.begin() + static_cast<std::ptrdiff_t>(n), sortie.end(), std::uint8_t{0});
    position_ += n;
  }

  std::size_t restants() const noexcept { return octets_.size() - position_; }

 private:
  Octets octets_;
  std::size_t position_ = 0;
};

}  // namespace orvath::protocole::essais
