#include "bureau/composants/date_relative.hpp"

#include <time.h>

#include <fmt/format.h>

#include <string_view>

namespace orvath::bureau {

namespace {

constexpr std::string_view jours[] = {"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"};
constexpr std::string_view mois[] = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                                     "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};

// Days since 1970-01-01 of a local civil date.
std::int64_t jour_civil(const tm& t) {
  std::int64_t y = std::int64_t{t.tm_year} + 1900;
  const unsigned m = static_cast<unsigned>(t.tm_mon + 1);
  const unsigned d = static_cast<unsigned>(t.tm_mday);
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

}  // namespace

std::string date_relative(std::int64_t secondes_unix, std::int64_t maintenant_unix) {
  const time_t t = static_cast<time_t>(secondes_unix);
  const time_t n = static_cast<time_t>(maintenant_unix);
  tm local{}, aujourd_hui{};
  if (::localtime_r(&t, &local) == nullptr || ::localtime_r(&n, &aujourd_hui) == nullptr) return {};
  const std::int64_t ecart = jour_civil(aujourd_hui) - jour_civil(local);
  if (ecart == 0) return fmt::format("{:02}:{:02}", local.tm_hour, local.tm_min);
  if (ecart == 1) return fmt::format("hier {:02}:{:02}", local.tm_hour, local.tm_min);
  if (ecart > 1 && ecart < 7) return std::string(jours[local.tm_wday]);
  if (local.tm_year == aujourd_hui.tm_year) return fmt::format("{} {}", local.tm_mday, mois[local.tm_mon]);
  return fmt::format("{} {} {}", local.tm_mday, mois[local.tm_mon], std::int64_t{local.tm_year} + 1900);
}

std::string date_relative(std::int64_t secondes_unix) {
  return date_relative(secondes_unix, static_cast<std::int64_t>(::time(nullptr)));
}

}  // namespace orvath::bureau
