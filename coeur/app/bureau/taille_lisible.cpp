#include "coeur/app/bureau/taille_lisible.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace orvath::coeur::bureau {

std::string taille_lisible(std::int64_t octets) {
  if (octets < 1000) return fmt::format("{} octet{}", octets, octets > 1 ? "s" : "");
  constexpr std::string_view unites[] = {"Ko", "Mo", "Go", "To"};
  double q = static_cast<double>(octets) / 1000.0;
  std::size_t u = 0;
  while (q >= 1000.0 && u + 1 < std::size(unites)) {
    q /= 1000.0;
    ++u;
  }
  if (q < 10.0) {
    std::string t = fmt::format("{:.1f}", q);
    std::replace(t.begin(), t.end(), '.', ',');
    return fmt::format("{} {}", t, unites[u]);
  }
  return fmt::format("{} {}", static_cast<std::int64_t>(std::round(q)), unites[u]);
}

}  // namespace orvath::coeur::bureau
