#include "coeur/jour_local.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace orvath::coeur {

namespace {

__extension__ typedef __int128 Entier128;

constexpr std::int64_t secondes_par_jour = 86400;
constexpr std::array<std::string_view, 7> noms_des_jours = {"dimanche", "lundi",    "mardi", "mercredi",
                                                            "jeudi",    "vendredi", "samedi"};

std::int64_t ajouter_sature(std::int64_t a, std::int64_t b) noexcept {
  std::int64_t somme;
  if (!__builtin_add_overflow(a, b, &somme)) return somme;
  return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

// The day of `t`, rounded towards minus infinity, and kept such that
// jour * 86400 stays in range (the first day is cut at the bound).
std::int64_t jour_de(std::int64_t t) noexcept {
  std::int64_t jour = t / secondes_par_jour;
  if (t % secondes_par_jour < 0 && jour > std::numeric_limits<std::int64_t>::min() / secondes_par_jour) --jour;
  return jour;
}

}  // namespace

std::int64_t secondes_entieres(double secondes) noexcept {
  if (std::isnan(secondes)) return 0;
  const double plancher = std::floor(secondes);
  if (plancher >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (plancher < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(plancher);
}

std::int64_t debut_du_jour_local(double maintenant, std::int64_t decalage) noexcept {
  // In 128 bits: saturated inputs stay exact, and the result is brought
  // back into the 64-bit range.
  const Entier128 t = static_cast<Entier128>(secondes_entieres(maintenant)) + decalage;
  Entier128 jour = t / secondes_par_jour;
  if (t % secondes_par_jour < 0) --jour;
  const Entier128 minuit = jour * secondes_par_jour - decalage;
  if (minuit > std::numeric_limits<std::int64_t>::max()) return std::numeric_limits<std::int64_t>::max();
  if (minuit < std::numeric_limits<std::int64_t>::min()) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(minuit);
}

std::string_view nom_du_jour(unsigned indice) noexcept { return noms_des_jours[indice % 7]; }

JourEtHeure jour_et_heure(double instant, std::int64_t decalage) {
  const std::int64_t t = ajouter_sature(secondes_entieres(instant), decalage);
  const std::int64_t jour = jour_de(t);
  // 0 to 86399 (jour * 86400 fits; only the first day of the range is cut).
  const std::int64_t seconde_du_jour = std::max<std::int64_t>(0, t - jour * secondes_par_jour);
  const std::int64_t indice = ((jour + 4) % 7 + 7) % 7;                // 1970-01-01 was a Thursday
  return JourEtHeure{noms_des_jours[static_cast<std::size_t>(indice)],
                     fmt::format("{:02}:{:02}", seconde_du_jour / 3600, (seconde_du_jour / 60) % 60)};
}

}  // namespace orvath::coeur
