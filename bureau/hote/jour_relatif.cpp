#include "bureau/hote/jour_relatif.hpp"

#include <array>
#include <ctime>
#include <limits>

#include <fmt/format.h>

#include "coeur/date_civile.hpp"

namespace orvath::bureau {

namespace {

constexpr std::array<const char*, 7> jours = {"lundi", "mardi", "mercredi", "jeudi",
                                              "vendredi", "samedi", "dimanche"};
constexpr std::array<const char*, 12> mois = {"janvier", "février", "mars", "avril",
                                              "mai", "juin", "juillet", "août",
                                              "septembre", "octobre", "novembre", "décembre"};

// Days since 1970-01-01 of a local moment, rounded down.
std::int64_t jour_de(std::int64_t secondes_locales) {
  return secondes_locales >= 0 ? secondes_locales / 86400
                               : -((-secondes_locales + 86399) / 86400);
}

// Whether moment + offset stays well inside the calendar's range.
bool representable(std::int64_t moment) {
  constexpr std::int64_t limite = std::int64_t{1} << 50;
  return moment > -limite && moment < limite;
}

}  // namespace

std::string jour_relatif(std::int64_t moment, std::int64_t maintenant,
                         const DecalageLocal& decalage) {
  if (!representable(moment)) moment = maintenant;
  const std::int64_t aujourd_hui = jour_de(maintenant + decalage(maintenant));
  const std::int64_t jour = jour_de(moment + decalage(moment));
  if (jour >= aujourd_hui) return "Aujourd'hui";
  if (jour == aujourd_hui - 1) return "Hier";
  // 1970-01-01 was a Thursday (index 3 from Monday).
  const auto semaine = static_cast<std::size_t>(((jour % 7) + 7 + 3) % 7);
  const auto date = coeur::date_civile(jour);
  return fmt::format("{} {} {}", jours[semaine], date.jour, mois[date.mois - 1]);
}

std::string jour_relatif(std::int64_t moment) {
  auto decalage = [](std::int64_t m) -> std::int64_t {
    const std::time_t t = static_cast<std::time_t>(m);
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    return local.tm_gmtoff;
  };
  return jour_relatif(moment, static_cast<std::int64_t>(std::time(nullptr)), decalage);
}

}  // namespace orvath::bureau
