// The planner's calendar: relative day phrases, times of day, the "quand"
// label, month arithmetic in local time; cross-checked against ICU's
// Gregorian calendar and French date formats, with zone offsets taken from
// the time-zone database.

#include "coeur/app/commun/calendrier.hpp"

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "coeur/app/commun/tests/outils_codecs.hpp"

namespace orvath::coeur::commun {
namespace {

using essais::unix_utc;

TEST(Calendrier, DateCivileEtLongueurDesMois) {
  struct Cas {
    std::int64_t jour;
    DateCivile date;
  };
  const Cas cas[] = {{0, {1970, 1, 1}},       {-1, {1969, 12, 31}},   {11016, {2000, 2, 29}},
                     {19782, {2024, 2, 29}},  {19783, {2024, 3, 1}},  {-719468, {0, 3, 1}},
                     {-719469, {0, 2, 29}},   {2932896, {9999, 12, 31}}};
  for (const auto& c : cas) EXPECT_EQ(date_civile(c.jour), c.date) << c.jour;
  EXPECT_EQ(jours_du_mois(2024, 2), 29u);
  EXPECT_EQ(jours_du_mois(2023, 2), 28u);
  EXPECT_EQ(jours_du_mois(1900, 2), 28u);
  EXPECT_EQ(jours_du_mois(2000, 2), 29u);
  EXPECT_EQ(jours_du_mois(2023, 4), 30u);
  EXPECT_EQ(jours_du_mois(2023, 12), 31u);
}

TEST(Calendrier, SecondesLocalesSatureesEtNaN) {
  constexpr auto max = std::numeric_limits<std::int64_t>::max();
  constexpr auto min = std::numeric_limits<std::int64_t>::min();
  EXPECT_EQ(secondes_locales(std::nan(""), 3600), 3600);
  EXPECT_EQ(secondes_locales(-0.5, 0), -1);
  EXPECT_EQ(secondes_locales(1e300, 0), max);
  EXPECT_EQ(secondes_locales(1e300, 3600), max);
  EXPECT_EQ(secondes_locales(-1e300, -3600), min);
  EXPECT_EQ(secondes_locales(std::numeric_limits<double>::infinity(), 50400), max);
  // Far dates still give a weekday and a label, without overflow.
  EXPECT_FALSE(libelle_quand(false, 50400, 1e300, 0).empty());
  EXPECT_FALSE(jour_relatif(-43200, -1e300, 1e300).empty());
}

TEST(Calendrier, JourRelatif) {
  struct Cas {
    std::int64_t decalage;
    double date;
    double maintenant;
    std::string_view attendu;
  };
  const double mardi_midi = unix_utc(2024, 3, 12, 11);  // 12:00 in UTC+1
  const Cas cas[] = {
      {3600, unix_utc(2024, 3, 12, 23, 30), mardi_midi, "Demain"},  // 00:30 local on the 13th
      {3600, unix_utc(2024, 3, 12, 22, 59), mardi_midi, "Aujourd'hui"},
      {0, unix_utc(2024, 3, 12, 23, 30), mardi_midi, "Aujourd'hui"},
      {3600, unix_utc(2024, 3, 15, 9), mardi_midi, "Vendredi"},
      {3600, unix_utc(2024, 3, 9, 9), mardi_midi, "Samedi"},
      {3600, unix_utc(2024, 3, 11, 9), mardi_midi, "Lundi"},  // yesterday: a weekday
      {3600, unix_utc(2024, 3, 18, 22, 59), mardi_midi, "Lundi"},
      {3600, unix_utc(2024, 3, 19, 9), mardi_midi, "Mardi 19 mars"},
      {3600, unix_utc(2024, 3, 1, 9), mardi_midi, "Vendredi"},  // any past day
      {0, unix_utc(2024, 2, 29, 8), unix_utc(2024, 2, 22, 12), "Jeudi 29 févr."},
      {0, unix_utc(2025, 1, 1), unix_utc(2024, 12, 25, 23, 59), "Mercredi 1 janv."},
      {-18000, unix_utc(2024, 3, 13, 3), unix_utc(2024, 3, 12, 17), "Aujourd'hui"},
      {-18000, unix_utc(2024, 3, 13, 5), unix_utc(2024, 3, 12, 17), "Demain"},
      {0, unix_utc(2024, 8, 20), unix_utc(2024, 8, 1), "Mardi 20 août"},
      {0, unix_utc(2024, 12, 9), unix_utc(2024, 12, 1), "Lundi 9 déc."},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(jour_relatif(c.decalage, c.date, c.maintenant), c.attendu)
        << c.decalage << " " << c.date;
  }
}

TEST(Calendrier, HeureDuJourEtHeureMinutes) {
  struct Cas {
    std::int64_t decalage;
    double date;
    std::string_view heure;
    std::string_view heure_minutes;
  };
  const Cas cas[] = {
      {0, unix_utc(2024, 3, 12), "0 h", "00:00"},
      {0, unix_utc(2024, 3, 12, 9, 5), "9 h 05", "09:05"},
      {0, unix_utc(2024, 3, 12, 14), "14 h", "14:00"},
      {0, unix_utc(2024, 3, 12, 23, 59, 59.9), "23 h 59", "23:59"},
      {19800, unix_utc(2024, 3, 12, 3, 30), "9 h", "09:00"},
      {-12600, unix_utc(2024, 3, 12, 3), "23 h 30", "23:30"},
      {0, unix_utc(1969, 12, 31, 23, 30, 0.5), "23 h 30", "23:30"},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(heure_du_jour(c.decalage, c.date), c.heure) << c.date;
    EXPECT_EQ(heure_minutes(c.decalage, c.date), c.heure_minutes) << c.date;
  }
}

TEST(Calendrier, LibelleQuand) {
  struct Cas {
    bool journee;
    std::int64_t decalage;
    double debut;
    double maintenant;
    std::string_view attendu;
  };
  const double maintenant = unix_utc(2026, 3, 10, 8);  // a Tuesday
  const Cas cas[] = {
      {false, 0, unix_utc(2026, 3, 10, 9, 5), maintenant, "aujourd'hui 09:05"},
      {true, 0, unix_utc(2026, 3, 11), maintenant, "demain"},
      {false, 0, unix_utc(2026, 3, 14, 18, 30), maintenant, "samedi 14 mars 18:30"},
      {false, 0, unix_utc(2026, 3, 9, 18, 30), maintenant, "lundi 9 mars 18:30"},
      {true, 0, unix_utc(2026, 3, 12), maintenant, "jeudi 12 mars"},
      // Just after local midnight east of Greenwich, an event at 23:00 UTC
      // of the previous day counts by its local day.
      {false, 7200, unix_utc(2024, 6, 10, 23), unix_utc(2024, 6, 10, 22, 10), "aujourd'hui 01:00"},
      {false, 7200, unix_utc(2024, 6, 10, 21), unix_utc(2024, 6, 10, 22, 10), "lundi 10 juin 23:00"},
      {false, -36000, unix_utc(2024, 3, 1, 9), unix_utc(2024, 2, 28, 20), "demain 23:00"},
      {false, 0, unix_utc(2024, 2, 29, 7, 7), unix_utc(2024, 2, 27), "jeudi 29 févr. 07:07"},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(libelle_quand(c.journee, c.decalage, c.debut, c.maintenant), c.attendu) << c.debut;
  }
  EXPECT_EQ(date_jour_mois(0, unix_utc(2024, 9, 5, 23, 59)), "5 sept.");
  EXPECT_EQ(date_jour_mois(3600, unix_utc(2024, 9, 5, 23, 59)), "6 sept.");
}

TEST(Calendrier, AjouterDesMoisEnHeureLocale) {
  struct Cas {
    std::int64_t decalage;
    double date;
    std::int64_t mois;
    double attendu;
  };
  const Cas cas[] = {
      {0, unix_utc(2024, 1, 31, 10), 1, unix_utc(2024, 2, 29, 10)},
      {0, unix_utc(2023, 1, 31, 10), 1, unix_utc(2023, 2, 28, 10)},
      {0, unix_utc(2024, 5, 15, 8, 20), 12, unix_utc(2025, 5, 15, 8, 20)},
      {0, unix_utc(2024, 12, 31), 2, unix_utc(2025, 2, 28)},
      {0, unix_utc(2000, 2, 29), 12, unix_utc(2001, 2, 28)},
      {0, unix_utc(2000, 1, 31), 1, unix_utc(2000, 2, 29)},
      {0, unix_utc(1900, 1, 31), 1, unix_utc(1900, 2, 28)},
      {0, unix_utc(2024, 1, 15, 12), -13, unix_utc(2022, 12, 15, 12)},
      {0, unix_utc(2024, 3, 31), -1, unix_utc(2024, 2, 29)},
      {0, unix_utc(2024, 7, 31), 2, unix_utc(2024, 9, 30)},
      {0, unix_utc(2024, 7, 4, 5, 6, 7), 0, unix_utc(2024, 7, 4, 5, 6, 7)},
      {0, unix_utc(1969, 12, 31, 23), 1, unix_utc(1970, 1, 31, 23)},
      // 2024-03-31 10:15:30.25 local in UTC+1, minus one month.
      {3600, unix_utc(2024, 3, 31, 9, 15, 30.25), -1, unix_utc(2024, 2, 29, 9, 15, 30.25)},
      // 00:30 local on 1 February is 23:30 UTC on 31 January: the local date counts.
      {3600, unix_utc(2024, 1, 31, 23, 30), 1, unix_utc(2024, 2, 29, 23, 30)},
      {-18000, unix_utc(2024, 2, 1, 3), 1, unix_utc(2024, 3, 1, 3)},  // 31 Jan 22:00 local
  };
  for (const auto& c : cas) {
    EXPECT_EQ(ajouter_des_mois(c.decalage, c.mois, c.date), c.attendu)
        << c.decalage << " " << c.mois << " " << c.date;
  }
  // Counts of months far beyond any calendar stay defined.
  EXPECT_TRUE(std::isfinite(ajouter_des_mois(0, std::numeric_limits<std::int64_t>::max(), 0)));
  EXPECT_TRUE(std::isfinite(ajouter_des_mois(0, std::numeric_limits<std::int64_t>::min(), 0)));
}

// A draw of instants and offsets, the same at every run.
struct Tirage {
  std::uint64_t etat = 0x9E3779B97F4A7C15u;
  std::uint64_t suivant() {
    etat ^= etat << 13;
    etat ^= etat >> 7;
    etat ^= etat << 17;
    return etat;
  }
  std::int64_t entre(std::int64_t bas, std::int64_t haut) {
    return bas + static_cast<std::int64_t>(suivant() % static_cast<std::uint64_t>(haut - bas + 1));
  }
};

std::unique_ptr<icu::GregorianCalendar> calendrier_icu(std::int64_t decalage) {
  UErrorCode statut = U_ZERO_ERROR;
  auto c = std::make_unique<icu::GregorianCalendar>(
      new icu::SimpleTimeZone(static_cast<std::int32_t>(decalage * 1000), "local"),
      icu::Locale::getRoot(), statut);
  EXPECT_TRUE(U_SUCCESS(statut));
  c->setGregorianChange(-std::numeric_limits<double>::max(), statut);  // proleptic
  return c;
}

TEST(Calendrier, AjouterDesMoisCommeLeCalendrierGregorienDICU) {
  constexpr std::int64_t decalages[] = {0, 3600, -18000, 19800, 45900, -34200, 50400, -39600};
  Tirage tirage;
  for (int i = 0; i < 4000; ++i) {
    const std::int64_t decalage = decalages[i % std::size(decalages)];
    const double date = static_cast<double>(tirage.entre(-2208988800, 4102444800));  // 1900-2100
    const auto mois = static_cast<std::int32_t>(tirage.entre(-40, 40));
    auto c = calendrier_icu(decalage);
    UErrorCode statut = U_ZERO_ERROR;
    c->setTime(date * 1000.0, statut);
    c->add(UCAL_MONTH, mois, statut);
    const double attendu = c->getTime(statut) / 1000.0;
    ASSERT_TRUE(U_SUCCESS(statut));
    ASSERT_EQ(ajouter_des_mois(decalage, mois, date), attendu)
        << "date " << date << " mois " << mois << " decalage " << decalage;
  }
}

std::string format_icu(const icu::TimeZone& zone, std::string_view modele, double instant) {
  UErrorCode statut = U_ZERO_ERROR;
  icu::SimpleDateFormat format(icu::UnicodeString::fromUTF8(modele), icu::Locale("fr"), statut);
  EXPECT_TRUE(U_SUCCESS(statut));
  format.setTimeZone(zone);
  icu::UnicodeString resultat;
  format.format(instant * 1000.0, resultat);
  std::string texte;
  resultat.toUTF8String(texte);
  return texte;
}

TEST(Calendrier, LibellesCommeLesFormatsFrancaisDICU) {
  constexpr std::int64_t decalages[] = {0, 3600, -18000, 19800, 45900, -34200, 50400, -39600};
  Tirage tirage;
  const double maintenant = unix_utc(2000, 1, 1);
  for (int i = 0; i < 3000; ++i) {
    const std::int64_t decalage = decalages[i % std::size(decalages)];
    const double debut = static_cast<double>(tirage.entre(unix_utc(2000, 1, 3), 4102444800));
    const icu::SimpleTimeZone zone(static_cast<std::int32_t>(decalage * 1000), "local");
    ASSERT_EQ(libelle_quand(false, decalage, debut, maintenant),
              format_icu(zone, "EEEE d MMM HH:mm", debut))
        << debut << " " << decalage;
    ASSERT_EQ(date_jour_mois(decalage, debut), format_icu(zone, "d MMM", debut));
  }
}

TEST(Calendrier, FuseauxHorairesDeLaBase) {
  ORVATH_EXIGER_FUSEAUX();
  // The caller takes the offset of its zone at the moment it asks; the
  // phrases then read as a clock of that zone would, which ICU's own zone
  // data tells independently.
  struct Cas {
    std::string_view zone;
    double maintenant;
    double debut;
  };
  const Cas cas[] = {
      {"Europe/Paris", unix_utc(2024, 7, 1, 21, 30), unix_utc(2024, 7, 1, 22, 15)},
      {"Europe/Paris", unix_utc(2024, 1, 15, 12), unix_utc(2024, 1, 15, 23, 5)},
      {"America/New_York", unix_utc(2024, 11, 4, 3), unix_utc(2024, 11, 5, 4, 45)},
      {"Asia/Kathmandu", unix_utc(2024, 2, 28, 18, 14), unix_utc(2024, 2, 29, 18, 16)},
      {"Australia/Lord_Howe", unix_utc(2024, 1, 31, 13), unix_utc(2024, 2, 6, 12, 59)},
      {"America/St_Johns", unix_utc(2024, 12, 31, 3, 29), unix_utc(2025, 1, 1, 3, 31)},
      {"Pacific/Kiritimati", unix_utc(2024, 12, 31, 9, 59), unix_utc(2024, 12, 31, 10, 1)},
      {"Pacific/Pago_Pago", unix_utc(2024, 3, 1, 10, 59), unix_utc(2024, 3, 1, 11, 1)},
  };
  for (const auto& c : cas) {
    const std::int64_t decalage = essais::decalage_du_fuseau(c.zone, c.maintenant);
    ASSERT_EQ(decalage, essais::decalage_du_fuseau(c.zone, c.debut)) << c.zone;
    std::unique_ptr<icu::TimeZone> zone(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(c.zone)));
    // The offset holds over both instants, so tomorrow is 86400 s later.
    const std::string jour_de_debut = format_icu(*zone, "yyyyMMdd", c.debut);
    const std::string heure = format_icu(*zone, "HH:mm", c.debut);
    std::string attendu = format_icu(*zone, "EEEE d MMM HH:mm", c.debut);
    if (jour_de_debut == format_icu(*zone, "yyyyMMdd", c.maintenant)) {
      attendu = "aujourd'hui " + heure;
    } else if (jour_de_debut == format_icu(*zone, "yyyyMMdd", c.maintenant + 86400)) {
      attendu = "demain " + heure;
    }
    EXPECT_EQ(libelle_quand(false, decalage, c.debut, c.maintenant), attendu) << c.zone;
    EXPECT_EQ(heure_minutes(decalage, c.debut), format_icu(*zone, "HH:mm", c.debut)) << c.zone;
  }
  // Month arithmetic keeps the local time of the zone's offset.
  const double debut = unix_utc(2024, 1, 31, 14, 30);  // 31 Jan 15:30 in Paris
  const std::int64_t paris = essais::decalage_du_fuseau("Europe/Paris", debut);
  EXPECT_EQ(paris, 3600);
  EXPECT_EQ(ajouter_des_mois(paris, 1, debut), unix_utc(2024, 2, 29, 14, 30));
}

}  // namespace
}  // namespace orvath::coeur::commun
