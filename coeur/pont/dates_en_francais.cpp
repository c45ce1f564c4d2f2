#include "coeur/pont/dates_en_francais.hpp"

#include <array>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "coeur/date_civile.hpp"

namespace orvath::coeur::pont {
namespace {

constexpr std::int64_t secondes_par_jour = 86'400;

constexpr std::array<std::string_view, 7> jours = {"jeudi",  "vendredi", "samedi", "dimanche",
                                                   "lundi",  "mardi",    "mercredi"};
constexpr std::array<std::string_view, 12> mois_de_l_annee = {
    "janvier", "février", "mars",      "avril",   "mai",      "juin",
    "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};

std::int64_t secondes_locales(std::int64_t decalage, double instant) noexcept {
  std::int64_t secondes = 0;
  if (!std::isnan(instant)) {
    const double bas = std::floor(instant);
    // 2^63 as a double: anything at or above it saturates.
    if (bas >= 9223372036854775808.0) {
      secondes = std::numeric_limits<std::int64_t>::max();
    } else if (bas < -9223372036854775808.0) {
      secondes = std::numeric_limits<std::int64_t>::min();
    } else {
      secondes = static_cast<std::int64_t>(bas);
    }
  }
  std::int64_t somme;
  if (__builtin_add_overflow(secondes, decalage, &somme)) {
    somme = decalage > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  }
  return somme;
}

std::int64_t jour_de(std::int64_t secondes) noexcept {
  std::int64_t jour = secondes / secondes_par_jour;
  if (secondes % secondes_par_jour < 0) --jour;
  return jour;
}

// Days from 1970-01-01 of a civil date (the inverse of `date_civile`).
std::int64_t jours_depuis_civil(std::int64_t annee, unsigned mois, unsigned jour) noexcept {
  annee -= mois <= 2 ? 1 : 0;
  const std::int64_t ere = (annee >= 0 ? annee : annee - 399) / 400;
  const auto annee_de_l_ere = static_cast<unsigned>(annee - ere * 400);
  const unsigned jour_de_l_annee = (153 * (mois + (mois > 2 ? -3 : 9)) + 2) / 5 + jour - 1;
  const unsigned jour_de_l_ere = annee_de_l_ere * 365 + annee_de_l_ere / 4 - annee_de_l_ere / 100 + jour_de_l_annee;
  return ere * 146097 + static_cast<std::int64_t>(jour_de_l_ere) - 719468;
}

bool bissextile(std::uint64_t annee) noexcept { return (annee % 4 == 0 && annee % 100 != 0) || annee % 400 == 0; }

}  // namespace

std::string_view jour_de_la_semaine(std::int64_t jour) noexcept {
  std::int64_t reste = jour % 7;
  if (reste < 0) reste += 7;
  return jours[static_cast<std::size_t>(reste)];
}

std::string_view nom_du_mois(unsigned mois) noexcept {
  if (mois < 1 || mois > 12) return {};
  return mois_de_l_annee[mois - 1];
}

std::string composantes_date(std::int64_t decalage, double instant) {
  const std::int64_t jour = jour_de(secondes_locales(decalage, instant));
  const DateCivile date = date_civile(jour);
  return fmt::format("{} {} {}", jour_de_la_semaine(jour), date.jour, nom_du_mois(date.mois));
}

std::string composantes_date_jour(std::int64_t decalage, double instant) {
  const DateCivile date = date_civile(jour_de(secondes_locales(decalage, instant)));
  return fmt::format("{} {} {}", date.jour, nom_du_mois(date.mois), date.annee);
}

std::optional<std::int64_t> horodatage_compact(std::uint64_t valeur) noexcept {
  if (valeur < 10000101000000ULL || valeur > 99991231235959ULL) return std::nullopt;
  const std::uint64_t seconde = valeur % 100;
  const std::uint64_t minute = valeur / 100 % 100;
  const std::uint64_t heure = valeur / 10'000 % 100;
  const std::uint64_t jour = valeur / 1'000'000 % 100;
  const std::uint64_t mois = valeur / 100'000'000 % 100;
  const std::uint64_t annee = valeur / 10'000'000'000ULL;
  static constexpr std::array<unsigned, 12> longueurs = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (mois < 1 || mois > 12 || heure > 23 || minute > 59 || seconde > 59 || jour < 1) return std::nullopt;
  const unsigned longueur = longueurs[mois - 1] + (mois == 2 && bissextile(annee) ? 1 : 0);
  if (jour > longueur) return std::nullopt;
  const std::int64_t jours = jours_depuis_civil(static_cast<std::int64_t>(annee), static_cast<unsigned>(mois),
                                                static_cast<unsigned>(jour));
  return jours * secondes_par_jour + static_cast<std::int64_t>(heure * 3600 + minute * 60 + seconde);
}

}  // namespace orvath::coeur::pont
