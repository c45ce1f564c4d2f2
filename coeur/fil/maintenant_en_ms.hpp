#pragma once

#include <chrono>
#include <cstdint>

namespace orvath::coeur {

// The wall clock as milliseconds since 1970-01-01 00:00:00 UTC, truncated;
// 0 for any reading before 1970. Callers that need seconds as a real divide
// by 1000.0, keeping the milliseconds.
std::int64_t maintenant_en_ms(std::chrono::system_clock::time_point lecture) noexcept;

// The same for the system's clock now.
std::int64_t maintenant_en_ms() noexcept;

}  // namespace orvath::coeur
