#include "coeur/app/commun/calendrier.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "coeur/app/commun/texte.hpp"

namespace orvath::coeur::commun {

namespace {

constexpr std::int64_t plancher_div(std::int64_t a, std::int64_t b) noexcept {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

constexpr std::int64_t plancher_mod(std::int64_t a, std::int64_t b) noexcept {
  return a - plancher_div(a, b) * b;
}

constexpr std::string_view noms_des_jours[] = {"dimanche", "lundi",    "mardi", "mercredi",
                                               "jeudi",    "vendredi", "samedi"};
constexpr std::string_view mois_abreges[] = {"janv.", "févr.", "mars", "avr.",
                                             "mai",   "juin",  "juil.", "août",
                                             "sept.", "oct.",  "nov.", "déc."};

__extension__ typedef __int128 Entier128;

Entier128 plancher_div128(Entier128 a, Entier128 b) noexcept {
  Entier128 q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Days from 1970-01-01 to a civil date, for years beyond the 64-bit day
// range that month arithmetic can reach.
Entier128 jours_depuis_1970_128(Entier128 annee, unsigned mois, unsigned jour) noexcept {
  const Entier128 a = annee - (mois <= 2 ? 1 : 0);
  const Entier128 ere = plancher_div128(a, 400);
  const Entier128 annee_de_l_ere = a - ere * 400;
  const Entier128 jour_de_l_annee = (153 * (mois > 2 ? mois - 3 : mois + 9) + 2) / 5 + jour - 1;
  const Entier128 jour_de_l_ere =
      annee_de_l_ere * 365 + annee_de_l_ere / 4 - annee_de_l_ere / 100 + jour_de_l_annee;
  return ere * 146097 + jour_de_l_ere - 719468;
}

bool bissextile(Entier128 annee) noexcept {
  return (annee % 4 == 0 && annee % 100 != 0) || annee % 400 == 0;
}

unsigned longueur_du_mois(Entier128 annee, unsigned mois) noexcept {
  constexpr unsigned longueurs[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (mois == 2 && bissextile(annee)) return 29;
  return longueurs[mois - 1];
}

}  // namespace

std::int64_t secondes_locales(double instant, std::int64_t decalage) noexcept {
  std::int64_t s = 0;
  if (!std::isnan(instant)) {
    const double plancher = std::floor(instant);
    // 2^63 as a double; anything at or above it saturates.
    if (plancher >= 9223372036854775808.0) {
      s = std::numeric_limits<std::int64_t>::max();
    } else if (plancher < -9223372036854775808.0) {
      s = std::numeric_limits<std::int64_t>::min();
    } else {
      s = static_cast<std::int64_t>(plancher);
    }
  }
  std::int64_t r;
  if (__builtin_add_overflow(s, decalage, &r)) {
    return decalage > 0 ? std::numeric_limits<std::int64_t>::max()
                        : std::numeric_limits<std::int64_t>::min();
  }
  return r;
}

std::int64_t jour_local(double instant, std::int64_t decalage) noexcept {
  return plancher_div(secondes_locales(instant, decalage), secondes_par_jour);
}

std::int64_t seconde_du_jour(double instant, std::int64_t decalage) noexcept {
  return plancher_mod(secondes_locales(instant, decalage), secondes_par_jour);
}

DateCivile date_civile(std::int64_t jour) noexcept {
  // Days counted from 0000-03-01, in eras of 400 years.
  const std::int64_t z = jour + 719468;
  const std::int64_t ere = plancher_div(z, 146097);
  const std::int64_t jour_de_l_ere = z - ere * 146097;
  const std::int64_t annee_de_l_ere =
      (jour_de_l_ere - jour_de_l_ere / 1460 + jour_de_l_ere / 36524 - jour_de_l_ere / 146096) / 365;
  const std::int64_t jour_de_l_annee =
      jour_de_l_ere - (365 * annee_de_l_ere + annee_de_l_ere / 4 - annee_de_l_ere / 100);
  const std::int64_t mp = (5 * jour_de_l_annee + 2) / 153;
  const auto j = static_cast<unsigned>(jour_de_l_annee - (153 * mp + 2) / 5 + 1);
  const auto m = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
  const std::int64_t a = annee_de_l_ere + ere * 400 + (m <= 2 ? 1 : 0);
  return {a, m, j};
}

unsigned jours_du_mois(std::int64_t annee, unsigned mois) noexcept {
  return longueur_du_mois(annee, mois);
}

std::string_view nom_du_jour(std::int64_t jour) noexcept {
  return noms_des_jours[plancher_mod(jour + 4, 7)];
}

std::string_view mois_abrege(unsigned mois) noexcept { return mois_abreges[mois - 1]; }

std::string date_jour_mois(std::int64_t decalage, double date) {
  const DateCivile d = date_civile(jour_local(date, decalage));
  return fmt::format("{} {}", d.jour, mois_abrege(d.mois));
}

std::string jour_relatif(std::int64_t decalage, double date, double maintenant) {
  const std::int64_t jour = jour_local(date, decalage);
  const std::int64_t d = jour - jour_local(maintenant, decalage);
  if (d == 0) return "Aujourd'hui";
  if (d == 1) return "Demain";
  std::string nom = majuscule_initiale(nom_du_jour(jour));
  if (d < 7) return nom;
  return fmt::format("{} {}", nom, date_jour_mois(decalage, date));
}

std::string heure_du_jour(std::int64_t decalage, double date) {
  const std::int64_t s = seconde_du_jour(date, decalage);
  const std::int64_t h = s / 3600;
  const std::int64_t m = s % 3600 / 60;
  if (m == 0) return fmt::format("{} h", h);
  return fmt::format("{} h {:02}", h, m);
}

std::string heure_minutes(std::int64_t decalage, double instant) {
  const std::int64_t s = seconde_du_jour(instant, decalage);
  return fmt::format("{:02}:{:02}", s / 3600, s % 3600 / 60);
}

double ajouter_des_mois(std::int64_t decalage, std::int64_t mois, double date) {
  const double fraction = date - std::floor(date);
  const std::int64_t locales = secondes_locales(date, decalage);
  const std::int64_t jour = plancher_div(locales, secondes_par_jour);
  const std::int64_t seconde = locales - jour * secondes_par_jour;
  const DateCivile d = date_civile(jour);
  const Entier128 compte = Entier128{d.annee} * 12 + (d.mois - 1) + mois;
  const Entier128 annee = plancher_div128(compte, 12);
  const auto nouveau_mois = static_cast<unsigned>(compte - annee * 12 + 1);
  const unsigned nouveau_jour = std::min(d.jour, longueur_du_mois(annee, nouveau_mois));
  const Entier128 secondes =
      jours_depuis_1970_128(annee, nouveau_mois, nouveau_jour) * secondes_par_jour + seconde -
      decalage;
  return static_cast<double>(secondes) + fraction;
}

std::string libelle_quand(bool journee, std::int64_t decalage, double debut, double maintenant) {
  const std::string heure = journee ? std::string() : " " + heure_minutes(decalage, debut);
  const std::int64_t jour = jour_local(debut, decalage);
  const std::int64_t d = jour - jour_local(maintenant, decalage);
  if (d == 0) return "aujourd'hui" + heure;
  if (d == 1) return "demain" + heure;
  const DateCivile c = date_civile(jour);
  return fmt::format("{} {} {}{}", nom_du_jour(jour), c.jour, mois_abrege(c.mois), heure);
}

}  // namespace orvath::coeur::commun
