// Helpers of the record codec tests: dialect texts in and out, identifiers,
// a temporary folder with a store, and the offset of a time zone at an
// instant (through the time-zone database when it is linked).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#if defined(USE_OS_TZDB)
#include <date/tz.h>
#endif

#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/lecture.hpp"
#include "donnees/foundation_json/uuid.hpp"
#include "donnees/foundation_json/valeur.hpp"
#include "donnees/magasin.hpp"
#include "tests/soutien/dossier_temporaire.hpp"
#include "tests/soutien/absent.hpp"

namespace orvath::coeur::essais {

// The dialect value of a text; a parse failure fails the test.
inline donnees::Valeur json(std::string_view texte) {
  auto v = donnees::lire_valeur_octets(texte);
  EXPECT_TRUE(v.has_value()) << texte;
  return v ? std::move(*v) : donnees::Valeur();
}

// The compact text of a value (keys in their order, "/" escaped unless
// asked otherwise).
inline std::string texte(const donnees::Valeur& v, bool cles_triees = false) {
  donnees::OptionsEcriture options;
  options.cles_triees = cles_triees;
  auto t = donnees::ecrire_valeur_texte(v, options);
  EXPECT_TRUE(t.has_value());
  return t ? *t : std::string();
}

// An identifier whose 16 bytes are all `octet`, or given one by one.
inline donnees::OctetsUuid uuid(std::uint8_t octet) {
  donnees::OctetsUuid u;
  u.fill(octet);
  return u;
}
inline donnees::OctetsUuid uuid(std::string_view texte) {
  auto u = donnees::lire_uuid(texte);
  EXPECT_TRUE(u.has_value()) << texte;
  return u ? *u : donnees::OctetsUuid{};
}

inline std::vector<std::uint8_t> octets(std::string_view t) { return {t.begin(), t.end()}; }

// Unix seconds of a UTC civil time.
inline double unix_utc(int annee, unsigned mois, unsigned jour, int heure = 0, int minute = 0,
                       double seconde = 0);

// A fresh folder removed with its content at the end of the test, and a
// store that writes plain files.
class DossierDEssai : public orvath::essais::DossierTemporaire {
 public:
  DossierDEssai() : DossierTemporaire("orvath-codecs"), magasin_(std::make_shared<donnees::Magasin>()) {}

  const std::shared_ptr<donnees::Magasin>& magasin() const { return magasin_; }

  std::string lire(std::string_view nom) const { return orvath::essais::lire_fichier(chemin() / nom); }
  void poser(std::string_view nom, std::string_view contenu) const {
    orvath::essais::ecrire_fichier(chemin() / nom, contenu);
  }
  bool existe(std::string_view nom) const { return std::filesystem::exists(chemin() / nom); }

 private:
  std::shared_ptr<donnees::Magasin> magasin_;
};

inline double unix_utc(int annee, unsigned mois, unsigned jour, int heure, int minute,
                       double seconde) {
  // Days from civil, proleptic Gregorian.
  const int a = annee - (mois <= 2 ? 1 : 0);
  const int ere = (a >= 0 ? a : a - 399) / 400;
  const unsigned annee_de_l_ere = static_cast<unsigned>(a - ere * 400);
  const unsigned jour_de_l_annee = (153 * (mois > 2 ? mois - 3 : mois + 9) + 2) / 5 + jour - 1;
  const unsigned jour_de_l_ere =
      annee_de_l_ere * 365 + annee_de_l_ere / 4 - annee_de_l_ere / 100 + jour_de_l_annee;
  const long long jours = static_cast<long long>(ere) * 146097 + jour_de_l_ere - 719468;
  return static_cast<double>(jours) * 86400.0 + heure * 3600.0 + minute * 60.0 + seconde;
}

// Whether the time-zone database is linked into the tests.
inline constexpr bool fuseaux_disponibles =
#if defined(USE_OS_TZDB)
    true;
#else
    false;
#endif

// The offset from UTC, in seconds, of the named zone at a Unix instant,
// read from the system's time-zone database. Only callable when
// `fuseaux_disponibles`; tests skip otherwise.
inline std::int64_t decalage_du_fuseau(std::string_view zone, double instant) {
#if defined(USE_OS_TZDB)
  const auto* z = date::locate_zone(zone);
  const auto info = z->get_info(date::sys_seconds{
      std::chrono::seconds{static_cast<std::int64_t>(std::floor(instant))}});
  return info.offset.count();
#else
  (void)zone;
  (void)instant;
  std::abort();
#endif
}

#define ORVATH_EXIGER_FUSEAUX()                                                            \
  do {                                                                                     \
    if (!::orvath::coeur::essais::fuseaux_disponibles)                                     \
      ORVATH_ABSENT() << "la base des fuseaux horaires (date-tz) n'est pas liée aux essais"; \
  } while (0)

}  // namespace orvath::coeur::essais
