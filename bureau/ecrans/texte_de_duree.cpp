#include "bureau/ecrans/texte_de_duree.hpp"

#include <fmt/format.h>

namespace orvath::bureau {

std::string texte_de_duree(std::uint64_t s) {
  if (s < 60) return fmt::format("{} s", s);
  if (s < 3600) return s % 60 == 0 ? fmt::format("{} min", s / 60) : fmt::format("{} min {} s", s / 60, s % 60);
  return s % 3600 == 0 ? fmt::format("{} h", s / 3600) : fmt::format("{} h {} min", s / 3600, (s % 3600) / 60);
}

}  // namespace orvath::bureau
