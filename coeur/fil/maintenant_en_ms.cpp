#include "coeur/fil/maintenant_en_ms.hpp"

namespace orvath::coeur {

std::int64_t maintenant_en_ms(std::chrono::system_clock::time_point lecture) noexcept {
  const auto depuis_1970 = lecture.time_since_epoch();
  if (depuis_1970 < std::chrono::system_clock::duration::zero()) return 0;
  return std::chrono::duration_cast<std::chrono::milliseconds>(depuis_1970).count();
}

std::int64_t maintenant_en_ms() noexcept { return maintenant_en_ms(std::chrono::system_clock::now()); }

}  // namespace orvath::coeur
