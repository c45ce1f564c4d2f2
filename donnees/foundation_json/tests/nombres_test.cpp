// Numbers of the dialect: decimal texts to reals (rounding, underflow,
// overflow), the shortest digits of reals checked against the tie rule
// spelled out digit by digit and against node's Number.prototype.toString,
// and the round trip of random reals through text.

#include "donnees/foundation_json/nombres.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <unistd.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/lecture.hpp"
#include "donnees/foundation_json/valeur.hpp"
#include "tests/soutien/absent.hpp"

namespace orvath::donnees {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sous_sanitiseurs = true;
#else
constexpr bool sous_sanitiseurs = false;
#endif

TEST(NombresLecture, ArrondiCorrectSousEtDepassement) {
  struct Cas {
    std::string_view texte;
    std::optional<double> attendu;
  };
  const double max = std::numeric_limits<double>::max();
  const double min_sous_normal = std::numeric_limits<double>::denorm_min();
  const Cas cas[] = {
      {"0", 0.0},
      {"-0", -0.0},
      {"0e999999999999999999999", 0.0},
      {"0.1", 0.1},
      {"9007199254740993", 9007199254740992.0},   // halfway: to even
      {"9007199254740995", 9007199254740996.0},   // halfway: to even
      {"9007199254740993.0000000000000000000001", 9007199254740994.0},
      {"1.7976931348623157e308", max},
      {"1.7976931348623158e308", max},  // below the halfway point to 2^1024
      {"1.7976931348623159e308", std::nullopt},
      {"1e309", std::nullopt},
      {"-1e309", std::nullopt},
      {"1e99999999999999999999999", std::nullopt},
      {"0.00000000000000000000000000001e338", std::nullopt},
      {"0.00000000000000000000000000001e337", 1e308},
      {"2.4703282292062328e-324", min_sous_normal},  // above half the smallest
      {"2.4703282292062327e-324", 0.0},              // below it
      {"-2.4703282292062327e-324", -0.0},
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"123e-99999999999999999999", 0.0},
      {"1000000000000000000000e-330", 1e-309},
      {"2.2250738585072011e-308", 2.225073858507201e-308},
      {"2.2250738585072012e-308", 2.2250738585072014e-308},
  };
  for (const auto& c : cas) {
    auto r = reel_depuis_decimal(c.texte);
    ASSERT_EQ(r.has_value(), c.attendu.has_value()) << c.texte;
    if (r) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(*r), std::bit_cast<std::uint64_t>(*c.attendu))
          << c.texte << " -> " << *r;
    }
  }
  // A long text, digits beyond what any double needs, still rounds right:
  // 2^-1074 × 3/2 written exactly, then nudged below and above.
  std::string exact(fmt::format("{:.1100e}", 1.5 * min_sous_normal));
  ASSERT_NE(exact.find('e'), std::string::npos);
  EXPECT_EQ(reel_depuis_decimal(exact), 2 * min_sous_normal);  // tie to even
}

// The digit rule spelled out: from the shortest digits D and exponent E,
// look for a second string of the same length differing by one in the
// last digit that reads back too; if there is one, keep whichever is
// nearer to the exact value (800 or 160 digits after the point), an exact
// tie going to the even digit.
template <typename Reel>
std::string chiffres_par_la_regle(Reel a) {
  constexpr int precision = std::is_same_v<Reel, double> ? 800 : 160;
  ChiffresReel c = chiffres_les_plus_courts(a);
  std::string d(c.chiffres, static_cast<std::size_t>(c.nombre_de_chiffres));
  const std::size_t n = d.size();
  auto relit = [&](char dernier) {
    std::string essai = d;
    essai.back() = dernier;
    std::string texte = essai.substr(0, 1) + "." + essai.substr(1) + "e" + std::to_string(c.exposant);
    Reel r{};
    auto res = std::from_chars(texte.data(), texte.data() + texte.size(), r);
    return res.ec == std::errc{} && r == a;
  };
  if (n < 2) return d;
  const char dn = d.back();
  char alternative = 0;
  if (dn >= '2' && dn <= '9' && relit(static_cast<char>(dn - 1))) {
    alternative = static_cast<char>(dn - 1);
  } else if (dn >= '0' && dn <= '8' && relit(static_cast<char>(dn + 1))) {
    alternative = static_cast<char>(dn + 1);
  }
  if (!alternative) return d;
  char tampon[precision + 32];
  auto fin = std::to_chars(tampon, tampon + sizeof tampon, a, std::chars_format::scientific,
                           precision)
                 .ptr;
  std::string_view x(tampon, static_cast<std::size_t>(fin - tampon));
  auto pos_e = x.find('e');
  int exposant = 0;
  std::string_view texte_exposant = x.substr(pos_e + 1);
  if (texte_exposant.front() == '+') texte_exposant.remove_prefix(1);
  std::from_chars(texte_exposant.data(), texte_exposant.data() + texte_exposant.size(), exposant);
  if (exposant != c.exposant) return d;
  std::string chiffres_x = std::string(x.substr(0, 1)) + std::string(x.substr(2, pos_e - 2));
  const char m = std::min(dn, alternative);
  const char grand = std::max(dn, alternative);
  const char a1 = chiffres_x[n - 1];
  const char a2 = chiffres_x[n];
  char choisi;
  if (a1 < m || (a1 == m && a2 < '5')) {
    choisi = m;
  } else if (a1 > m || a2 > '5') {
    choisi = grand;
  } else if (chiffres_x.find_first_not_of('0', n + 1) == std::string::npos) {
    choisi = ((m - '0') % 2 == 0) ? m : grand;
  } else {
    choisi = grand;
  }
  d.back() = choisi;
  return d;
}

template <typename Reel, typename Bits>
Reel reel_au_hasard(std::mt19937_64& alea) {
  for (;;) {
    auto r = std::bit_cast<Reel>(static_cast<Bits>(alea()));
    if (std::isfinite(r) && r != 0) return std::fabs(r);
  }
}

TEST(NombresChiffres, LePlusProcheDesPlusCourts) {
  std::mt19937_64 alea(7);
  const int essais = sous_sanitiseurs ? 5'000 : 100'000;
  int alternatives = 0;
  for (int i = 0; i < essais; ++i) {
    // Values with 16 or 17 significant digits, where a second shortest
    // string is common, and random bit patterns.
    double a = (i % 2 == 0) ? reel_au_hasard<double, std::uint64_t>(alea)
                            : std::ldexp(static_cast<double>(alea() >> 11), -static_cast<int>(alea() % 80));
    if (a == 0) continue;
    ChiffresReel c = chiffres_les_plus_courts(a);
    std::string nous(c.chiffres, static_cast<std::size_t>(c.nombre_de_chiffres));
    std::string regle = chiffres_par_la_regle(a);
    ASSERT_EQ(nous, regle) << fmt::format("{:a}", a);
    if (nous.size() >= 16) ++alternatives;
  }
  for (int i = 0; i < essais; ++i) {
    float a = reel_au_hasard<float, std::uint32_t>(alea);
    ChiffresReel c = chiffres_les_plus_courts(a);
    std::string nous(c.chiffres, static_cast<std::size_t>(c.nombre_de_chiffres));
    ASSERT_EQ(nous, chiffres_par_la_regle(a)) << fmt::format("{:a}", a);
  }
  EXPECT_GT(alternatives, essais / 10);
}

// node's Number.prototype.toString gives the shortest round-trip digits of
// a double, nearest to the exact value: an implementation independent of
// ours. Compare digits and exponent (the layouts differ) on a batch.
TEST(NombresChiffres, AccordAvecNode) {
  if (std::system("node --version > /dev/null 2>&1") != 0) {
    ORVATH_ABSENT() << "node est absent : comparaison des chiffres avec node sautée";
  }
  namespace fs = std::filesystem;
  fs::path dossier = fs::temp_directory_path() / fmt::format("orvath-chiffres-{}", ::getpid());
  fs::create_directories(dossier);
  struct Nettoyage {
    fs::path d;
    ~Nettoyage() {
      std::error_code ec;
      fs::remove_all(d, ec);
    }
  } nettoyage{dossier};

  std::mt19937_64 alea(99);
  const int essais = sous_sanitiseurs ? 5'000 : 50'000;
  std::vector<double> valeurs;
  {
    std::ofstream entree(dossier / "entree.txt");
    for (int i = 0; i < essais; ++i) {
      double a = (i % 3 == 0) ? reel_au_hasard<double, std::uint64_t>(alea)
                 : (i % 3 == 1)
                     ? std::ldexp(static_cast<double>(alea() >> 11), -static_cast<int>(alea() % 70))
                     : static_cast<double>(alea() % 1000000) / 1000.0 + 1e-3;
      valeurs.push_back(a);
      entree << fmt::format("{:016x}\n", std::bit_cast<std::uint64_t>(a));
    }
    std::ofstream script(dossier / "chiffres.mjs");
    script << R"(
import { readFileSync } from 'node:fs';
const lignes = readFileSync(process.argv[2], 'utf8').trim().split('\n');
const vue = new DataView(new ArrayBuffer(8));
const sortie = [];
for (const l of lignes) {
  vue.setBigUint64(0, BigInt('0x' + l));
  sortie.push(vue.getFloat64(0).toString());
}
process.stdout.write(sortie.join('\n') + '\n');
)";
  }
  std::string commande = fmt::format("node '{}' '{}' > '{}'", (dossier / "chiffres.mjs").string(),
                                     (dossier / "entree.txt").string(),
                                     (dossier / "sortie.txt").string());
  ASSERT_EQ(std::system(commande.c_str()), 0);
  std::ifstream sortie(dossier / "sortie.txt");
  std::string ligne;
  std::size_t i = 0;
  for (; std::getline(sortie, ligne); ++i) {
    ASSERT_LT(i, valeurs.size());
    // node's text: digits with an optional point, optional "e±x".
    std::string_view t = ligne;
    int exposant_texte = 0;
    if (auto e = t.find('e'); e != std::string_view::npos) {
      auto ex = t.substr(e + 1);
      if (ex.front() == '+') ex.remove_prefix(1);
      std::from_chars(ex.data(), ex.data() + ex.size(), exposant_texte);
      t = t.substr(0, e);
    }
    auto point = t.find('.');
    std::string chiffres;
    int chiffres_avant_point = static_cast<int>(point == std::string_view::npos ? t.size() : point);
    for (char c : t)
      if (c != '.') chiffres += c;
    auto premier = chiffres.find_first_not_of('0');
    ASSERT_NE(premier, std::string::npos) << ligne;
    int exposant = exposant_texte + chiffres_avant_point - 1 - static_cast<int>(premier);
    chiffres = chiffres.substr(premier);
    chiffres.erase(chiffres.find_last_not_of('0') + 1);

    ChiffresReel c = chiffres_les_plus_courts(valeurs[i]);
    ASSERT_EQ(std::string(c.chiffres, static_cast<std::size_t>(c.nombre_de_chiffres)), chiffres)
        << ligne;
    ASSERT_EQ(c.exposant, exposant) << ligne;
  }
  EXPECT_EQ(i, valeurs.size());
}

// Random reals of every magnitude written, read and written again: same
// bytes, and the value read is the value written (in the number's width).
TEST(NombresAllerRetour, ReelsAuHasard) {
  std::mt19937_64 alea(31337);
  const int essais = sous_sanitiseurs ? 100'000 : 1'000'000;
  std::string texte, second;
  for (int i = 0; i < essais; ++i) {
    double d = std::bit_cast<double>(alea());
    if (!std::isfinite(d)) continue;
    if (i % 4 == 1) d = std::ldexp(static_cast<double>(alea() >> 11), -static_cast<int>(alea() % 60));
    if (i % 4 == 2) d = static_cast<double>(static_cast<std::int64_t>(alea() >> (alea() % 64)));
    texte.clear();
    ASSERT_TRUE(ecrire_valeur(texte, Valeur::reel(d), {}).has_value());
    auto lu = lire_valeur_octets(texte);
    ASSERT_TRUE(lu.has_value()) << texte;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(lu->nombre().en_reel()), std::bit_cast<std::uint64_t>(d))
        << texte;
    second.clear();
    ASSERT_TRUE(ecrire_valeur(second, *lu, {}).has_value());
    ASSERT_EQ(second, texte);
  }
  for (int i = 0; i < essais; ++i) {
    float f = std::bit_cast<float>(static_cast<std::uint32_t>(alea()));
    if (!std::isfinite(f)) continue;
    texte.clear();
    ASSERT_TRUE(ecrire_valeur(texte, Valeur::reel32(f), {}).has_value());
    auto lu = lire_valeur_octets(texte);
    ASSERT_TRUE(lu.has_value()) << texte;
    // Read in binary32, the text gives the same float back.
    float relu = 0;
    auto r = std::from_chars(texte.data(), texte.data() + texte.size(), relu);
    ASSERT_TRUE(r.ec == std::errc{} || std::fabs(f) < 1e-37f) << texte;
    if (r.ec == std::errc{}) {
      ASSERT_EQ(std::bit_cast<std::uint32_t>(relu), std::bit_cast<std::uint32_t>(f)) << texte;
    }
    // The double read, narrowed, is the float too (binary32 digits are
    // few enough for the double rounding to be harmless).
    ASSERT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(lu->nombre().en_reel())),
              std::bit_cast<std::uint32_t>(f))
        << texte;
    second.clear();
    ASSERT_TRUE(ecrire_valeur(second, Valeur::reel32(static_cast<float>(lu->nombre().en_reel())), {})
                    .has_value());
    ASSERT_EQ(second, texte);
  }
}

TEST(NombresAffichage, FormeDeDiagnostic) {
  struct Cas {
    Nombre nombre;
    std::string_view texte;
  };
  const Cas cas[] = {
      {Nombre::entier(5), "Entier(5)"},
      {Nombre::entier(-1), "Entier(-1)"},
      {Nombre::non_signe(18446744073709551615u), "NonSigne(18446744073709551615)"},
      {Nombre::reel(2.5), "Reel(2.5)"},
      {Nombre::reel(2.0), "Reel(2.0)"},
      {Nombre::reel(-0.0), "Reel(-0.0)"},
      {Nombre::reel(1e19), "Reel(1e19)"},
      {Nombre::reel(1.5e19), "Reel(1.5e19)"},
      {Nombre::reel(1e16), "Reel(1e16)"},
      {Nombre::reel(1e15), "Reel(1000000000000000.0)"},
      {Nombre::reel(1e-5), "Reel(1e-5)"},
      {Nombre::reel(0.0001), "Reel(0.0001)"},
      {Nombre::reel(std::nan("")), "Reel(NaN)"},
      {Nombre::reel(-std::numeric_limits<double>::infinity()), "Reel(-inf)"},
      {Nombre::reel32(0.5f), "Reel32(0.5)"},
      {Nombre::reel32(0.1f), "Reel32(0.1)"},
      {Nombre::reel32(std::numeric_limits<float>::infinity()), "Reel32(inf)"},
  };
  for (const auto& c : cas) EXPECT_EQ(c.nombre.affichage(), c.texte);
}

}  // namespace
}  // namespace orvath::donnees
