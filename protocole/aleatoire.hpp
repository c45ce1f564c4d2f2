// Random bytes for keys, seeds and nonces.
//
// Every draw goes through the calling thread's source. By default that is the
// system's cryptographically secure generator (OpenSSL's per-thread DRBG,
// seeded from the operating system); a test replaces it for one thread with
// `SourceAleatoireRemplacee` to fix the bytes and the order of the draws.
#pragma once

#include <cstdint>
#include <span>

#include "protocole/cle.hpp"

namespace orvath::protocole {

class SourceAleatoire {
 public:
  virtual ~SourceAleatoire() = default;
  // Fills `sortie` entirely. A source that cannot deliver must not return:
  // a key made of predictable bytes is worse than a stop.
  virtual void remplir(std::span<std::uint8_t> sortie) = 0;
};

// The system's generator. Stops the program if the operating system's
// random source fails, which never happens on a working Linux machine.
class SourceAleatoireSysteme final : public SourceAleatoire {
 public:
  void remplir(std::span<std::uint8_t> sortie) override;
};

// The source of the calling thread.
SourceAleatoire& source_aleatoire() noexcept;

// Replaces the calling thread's source while the object lives, then restores
// the previous one. Nests; must be dropped on the thread that made it.
class SourceAleatoireRemplacee {
 public:
  explicit SourceAleatoireRemplacee(SourceAleatoire& source) noexcept;
  ~SourceAleatoireRemplacee();
  SourceAleatoireRemplacee(const SourceAleatoireRemplacee&) = delete;
  SourceAleatoireRemplacee& operator=(const SourceAleatoireRemplacee&) = delete;

 private:
  SourceAleatoire* precedente_;
};

// Fills `sortie` from the calling thread's source.
void tirer_octets(std::span<std::uint8_t> sortie);

// 32 fresh random bytes, drawn in order from the calling thread's source.
Cle32 tirer_cle();

}  // namespace orvath::protocole
