#include "protocole/horloge_murale.hpp"

#include <ctime>

namespace orvath::protocole {

std::int64_t millisecondes_unix() noexcept {
  timespec t{};
  if (clock_gettime(CLOCK_REALTIME, &t) != 0 || t.tv_sec < 0) return 0;
  return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

}  // namespace orvath::protocole
