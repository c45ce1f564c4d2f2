#include "donnees/foundation_json/dates.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace orvath::donnees {

namespace {

// Division rounding toward negative infinity.
constexpr std::int64_t division_plancher(std::int64_t a, std::int64_t b) noexcept {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

struct DateCivile {
  std::int64_t annee;
  std::int64_t mois;
  std::int64_t jour;
};

// The inverse of jours_depuis_1970.
DateCivile date_civile(std::int64_t jours) noexcept {
  const std::int64_t z = jours + 719468;
  const std::int64_t ere = division_plancher(z, 146097);
  const std::int64_t jde = z - ere * 146097;                                     // 0..146096
  const std::int64_t ade = (jde - jde / 1460 + jde / 36524 - jde / 146096) / 365;  // 0..399
  const std::int64_t jda = jde - (365 * ade + ade / 4 - ade / 100);              // 0..365
  const std::int64_t mp = (5 * jda + 2) / 153;                                   // 0..11
  const std::int64_t jour = jda - (153 * mp + 2) / 5 + 1;
  const std::int64_t mois = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t annee = ade + ere * 400 + (mois <= 2 ? 1 : 0);
  return {annee, mois, jour};
}

// Seconds rounded down and converted to int64_t, saturating at its limits.
std::int64_t secondes_saturees(double s) noexcept {
  double plancher = std::floor(s);
  if (plancher >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (plancher <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(plancher);
}

bool chiffres(std::string_view t, std::size_t debut, std::size_t n, std::int64_t& sortie) {
  std::int64_t v = 0;
  for (std::size_t i = debut; i < debut + n; ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    v = v * 10 + (t[i] - '0');
  }
  sortie = v;
  return true;
}

}  // namespace

std::int64_t jours_depuis_1970(std::int64_t annee, std::int64_t mois, std::int64_t jour) {
  const std::int64_t y = mois <= 2 ? annee - 1 : annee;
  const std::int64_t ere = division_plancher(y, 400);
  const std::int64_t ade = y - ere * 400;
  const std::int64_t mp = mois > 2 ? mois - 3 : mois + 9;
  const std::int64_t jda = division_plancher(153 * mp + 2, 5) + jour - 1;
  const std::int64_t jde = ade * 365 + ade / 4 - ade / 100 + jda;
  return ere * 146097 + jde - 719468;
}

std::optional<std::int64_t> lire_date_iso(std::string_view t) {
  if (t.size() != 20 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' ||
      t[16] != ':' || t[19] != 'Z')
    return std::nullopt;
  std::int64_t annee, mois, jour, heure, minute, seconde;
  if (!chiffres(t, 0, 4, annee) || !chiffres(t, 5, 2, mois) || !chiffres(t, 8, 2, jour) ||
      !chiffres(t, 11, 2, heure) || !chiffres(t, 14, 2, minute) || !chiffres(t, 17, 2, seconde))
    return std::nullopt;
  if (mois < 1 || mois > 12 || jour < 1 || jour > 31 || heure >= 24 || minute >= 60 ||
      seconde > 60)
    return std::nullopt;
  return jours_depuis_1970(annee, mois, jour) * 86400 + heure * 3600 + minute * 60 + seconde;
}

std::expected<double, ErreurJson> lire_date(const Valeur& valeur, StrategieDate strategie) {
  if (strategie == StrategieDate::Iso8601) {
    if (!valeur.est_texte()) {
      return std::unexpected(ErreurJson::lecture("une date ISO 8601 : un texte attendu"));
    }
    auto s = lire_date_iso(valeur.texte());
    if (!s) return std::unexpected(ErreurJson::lecture(fmt::format("date ISO 8601 : {}", valeur.texte())));
    return static_cast<double>(*s) - secondes_de_1970_a_2001;
  }
  if (!valeur.est_nombre()) {
    return std::unexpected(ErreurJson::lecture("une date : un nombre attendu"));
  }
  const double r = valeur.nombre().en_reel();
  switch (strategie) {
    case StrategieDate::MillisecondesDepuis1970:
      return r / 1000.0 - secondes_de_1970_a_2001;
    case StrategieDate::SecondesDepuis1970:
      return r - secondes_de_1970_a_2001;
    default:
      return r;
  }
}

std::expected<Valeur, ErreurJson> date_en_valeur(StrategieDate strategie, double date) {
  // A date that is not finite has no stored form under any strategy.
  if (!std::isfinite(date)) return std::unexpected(ErreurJson::nombre_invalide());
  double nombre;
  switch (strategie) {
    case StrategieDate::SecondesDepuis2001:
      nombre = date;
      break;
    case StrategieDate::MillisecondesDepuis1970:
      nombre = (date + secondes_de_1970_a_2001) * 1000.0;
      break;
    case StrategieDate::SecondesDepuis1970:
      nombre = date + secondes_de_1970_a_2001;
      break;
    case StrategieDate::Iso8601: {
      const std::int64_t s = secondes_saturees(date + secondes_de_1970_a_2001);
      const std::int64_t jours = division_plancher(s, 86400);
      std::int64_t dans_le_jour = s % 86400;  // s - jours * 86400 could overflow
      if (dans_le_jour < 0) dans_le_jour += 86400;
      const DateCivile c = date_civile(jours);
      return Valeur(fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", c.annee, c.mois, c.jour,
                                dans_le_jour / 3600, dans_le_jour / 60 % 60, dans_le_jour % 60));
    }
    default:
      nombre = date;
  }
  if (!std::isfinite(nombre)) return std::unexpected(ErreurJson::nombre_invalide());
  return Valeur::reel(nombre);
}

}  // namespace orvath::donnees
