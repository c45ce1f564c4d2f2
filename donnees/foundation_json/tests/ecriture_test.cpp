// The dialect's text writer: numbers by kind, texts and their escapes, the
// compact and pretty layouts, sorted keys, and refusal of non-finite reals.

#include "donnees/foundation_json/ecriture.hpp"

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "donnees/foundation_json/lecture.hpp"

namespace orvath::donnees {
namespace {

Valeur liste(std::initializer_list<Valeur> l) { return Valeur(Valeur::Liste(l)); }

Valeur objet(std::initializer_list<std::pair<const char*, Valeur>> entrees) {
  Valeur::Objet o;
  for (const auto& [c, v] : entrees) o.push_back({c, v});
  return Valeur(std::move(o));
}

std::string ecrit(const Valeur& v, OptionsEcriture o = {}) {
  auto r = ecrire_valeur_texte(v, o);
  EXPECT_TRUE(r.has_value());
  return r.value_or("<erreur>");
}

TEST(EcritureNombres, ChiffresEtDisposition) {
  struct Cas {
    Nombre nombre;
    std::string_view texte;
  };
  const double deux_53 = 9007199254740992.0;
  const Cas cas[] = {
      {Nombre::reel(0.1), "0.1"},
      {Nombre::reel(0.0001), "0.0001"},
      {Nombre::reel(0.000125), "0.000125"},
      {Nombre::reel(0.00001), "1e-05"},
      {Nombre::reel(1.5), "1.5"},
      {Nombre::reel(3.0), "3"},
      {Nombre::reel(-3.0), "-3"},
      {Nombre::reel(100.0), "100"},
      {Nombre::reel(123.456), "123.456"},
      {Nombre::reel(0.30000000000000004), "0.30000000000000004"},
      {Nombre::reel(123456789012.5), "123456789012.5"},
      {Nombre::reel(deux_53), "9007199254740992"},
      {Nombre::reel(-deux_53), "-9007199254740992"},
      {Nombre::reel(deux_53 + 2), "9.007199254740994e+15"},
      {Nombre::reel(4503599627370495.5), "4503599627370495.5"},
      {Nombre::reel(1e16), "1e+16"},
      {Nombre::reel(9223372036854775808.0), "9.223372036854776e+18"},
      {Nombre::reel(1e300), "1e+300"},
      {Nombre::reel(1.5e300), "1.5e+300"},
      {Nombre::reel(5e-324), "5e-324"},
      {Nombre::reel(-1e-7), "-1e-07"},
      {Nombre::reel(std::numeric_limits<double>::max()), "1.7976931348623157e+308"},
      {Nombre::reel(0.0), "0"},
      {Nombre::reel(-0.0), "-0"},
      {Nombre::reel32(0.1f), "0.1"},
      {Nombre::reel32(1.0f / 3.0f), "0.33333334"},
      {Nombre::reel32(3.0f), "3"},
      {Nombre::reel32(100.0f), "100"},
      {Nombre::reel32(-2.5f), "-2.5"},
      {Nombre::reel32(16777216.0f), "16777216"},
      {Nombre::reel32(16777218.0f), "1.6777218e+07"},
      {Nombre::reel32(1e10f), "1e+10"},
      {Nombre::reel32(0.00001f), "1e-05"},
      {Nombre::reel32(-0.0f), "-0"},
      {Nombre::reel32(std::numeric_limits<float>::denorm_min()), "1e-45"},
      {Nombre::entier(0), "0"},
      {Nombre::entier(-42), "-42"},
      {Nombre::entier(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
      {Nombre::non_signe(18446744073709551615u), "18446744073709551615"},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(ecrit(Valeur(c.nombre)), c.texte) << c.nombre.affichage();
  }
}

TEST(EcritureNombres, NonFiniRefuseOuQuIlSoit) {
  const Valeur non_finis[] = {
      Valeur::reel(std::nan("")), Valeur::reel(std::numeric_limits<double>::infinity()),
      Valeur::reel(-std::numeric_limits<double>::infinity()),
      Valeur::reel32(std::numeric_limits<float>::quiet_NaN()),
      Valeur::reel32(std::numeric_limits<float>::infinity())};
  for (const auto& n : non_finis) {
    auto r = ecrire_valeur_octets(liste({Valeur::entier(1), objet({{"x", n}})}));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().genre(), ErreurJson::Genre::NombreInvalide);
    EXPECT_EQ(r.error().affichage(), "nombre invalide (NaN ou infini)");
  }
  // Appending to a caller's buffer: what came before the number stays.
  std::string tampon = "debut:";
  auto r = ecrire_valeur(tampon, liste({Valeur::entier(1), Valeur::reel(NAN)}), {});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(tampon, "debut:[1,");
}

TEST(EcritureTextes, Echappements) {
  const std::string t = std::string("a/b\"c\t\x01") + "\\\b\f\n\r\x1f" + std::string(1, '\0') +
                        "\x7F\xC3\xA9\xE2\x80\xA8";
  EXPECT_EQ(ecrit(Valeur(t)),
            "\"a\\/b\\\"c\\t\\u0001\\\\\\b\\f\\n\\r\\u001f\\u0000\x7F\xC3\xA9\xE2\x80\xA8\"");
  OptionsEcriture sans_barres;
  sans_barres.barres_non_echappees = true;
  EXPECT_EQ(ecrit(Valeur(std::string("a/b\"c\t\x01")), sans_barres), "\"a/b\\\"c\\t\\u0001\"");
  // Keys are escaped the same way; long runs cross the eight-byte steps.
  const std::string longue = "http://exemple.org/un/chemin/assez/long/pour/plusieurs/mots\"fin";
  EXPECT_EQ(ecrit(objet({{"a/b", Valeur(longue)}})),
            "{\"a\\/b\":\"http:\\/\\/exemple.org\\/un\\/chemin\\/assez\\/long\\/pour\\/"
            "plusieurs\\/mots\\\"fin\"}");
  EXPECT_EQ(ecrit(objet({{"a/b", Valeur(longue)}}), sans_barres),
            "{\"a/b\":\"" + std::string("http://exemple.org/un/chemin/assez/long/pour/plusieurs/mots") +
                "\\\"fin\"}");
  std::vector<std::uint8_t> octets;
  escape_string(octets, "x/\n", false);
  EXPECT_EQ(std::string(octets.begin(), octets.end()), "\"x\\/\\n\"");
}

// Texts of every length up to 40 made of bytes that need escapes and bytes
// that do not, against a plain byte-by-byte escaper: the wide steps of the
// writer must cut nowhere.
std::string echapper_reference(std::string_view t, bool barres_non_echappees) {
  std::string s = "\"";
  for (unsigned char b : t) {
    switch (b) {
      case '"': s += "\\\""; break;
      case '\\': s += "\\\\"; break;
      case '/': s += barres_non_echappees ? "/" : "\\/"; break;
      case '\b': s += "\\b"; break;
      case '\t': s += "\\t"; break;
      case '\n': s += "\\n"; break;
      case '\f': s += "\\f"; break;
      case '\r': s += "\\r"; break;
      default:
        if (b < 0x20) {
          s += fmt::format("\\u{:04x}", b);
        } else {
          s += static_cast<char>(b);
        }
    }
  }
  return s + "\"";
}

TEST(EcritureTextes, ToutesLongueursContreUnEchappementSimple) {
  std::mt19937 alea(17);
  const std::string octets = std::string("ab/\"\\\x01\x1f\x7f\xc3\xa9 \n\t") + std::string(1, '\0');
  for (int i = 0; i < 20000; ++i) {
    std::string t;
    const auto n = alea() % 41;
    for (std::size_t k = 0; k < n; ++k) t += octets[alea() % octets.size()];
    for (bool sans_barres : {false, true}) {
      OptionsEcriture o;
      o.barres_non_echappees = sans_barres;
      ASSERT_EQ(ecrit(Valeur(t), o), echapper_reference(t, sans_barres));
    }
  }
}

TEST(EcritureDisposition, CompacteEtIndentee) {
  const Valeur v = objet({{"a", liste({Valeur::entier(1), Valeur::entier(2)})}, {"b", objet({})}});
  EXPECT_EQ(ecrit(v), R"({"a":[1,2],"b":{}})");
  OptionsEcriture indente;
  indente.indente = true;
  EXPECT_EQ(ecrit(v, indente),
            "{\n  \"a\" : [\n    1,\n    2\n  ],\n  \"b\" : {\n\n  }\n}");
  EXPECT_EQ(ecrit(liste({}), indente), "[\n\n]");
  EXPECT_EQ(ecrit(objet({}), indente), "{\n\n}");
  EXPECT_EQ(ecrit(liste({}), {}), "[]");
  EXPECT_EQ(ecrit(liste({liste({}), Valeur(), Valeur(true), Valeur(false)}), indente),
            "[\n  [\n\n  ],\n  null,\n  true,\n  false\n]");
  // Written at a given depth, as a member value placed by the caller.
  std::string tampon;
  ASSERT_TRUE(ecrire_valeur(tampon, liste({Valeur::entier(7)}), indente, 2).has_value());
  EXPECT_EQ(tampon, "[\n      7\n    ]");
}

TEST(EcritureDisposition, ClesTriees) {
  const Valeur v = objet({{"b", Valeur::entier(1)},
                          {"a", Valeur::entier(2)},
                          {"B", Valeur::entier(3)},
                          {"ab", objet({{"z", Valeur()}, {"y", Valeur()}})},
                          {"a", Valeur::entier(4)},
                          {"\xC3\xA9", Valeur::entier(5)}});
  OptionsEcriture triees;
  triees.cles_triees = true;
  EXPECT_EQ(ecrit(v, triees),
            R"({"B":3,"a":2,"a":4,"ab":{"y":null,"z":null},"b":1,")" "\xC3\xA9" R"(":5})");
  // Large objects take the other sorting path; the order must be the same.
  Valeur::Objet grand;
  for (int i = 40; i > 0; --i) grand.push_back({std::to_string(i % 20), Valeur::entier(i)});
  auto texte = ecrit(Valeur(grand), triees);
  auto relu = lire_valeur_octets(texte).value();
  const auto& e = relu.entrees();
  ASSERT_EQ(e.size(), 40u);
  for (std::size_t i = 1; i < e.size(); ++i) {
    ASSERT_LE(e[i - 1].cle, e[i].cle);
    // Stable: equal keys keep their stored order (descending i).
    if (e[i - 1].cle == e[i].cle) {
      EXPECT_GT(e[i - 1].valeur.nombre().entier(), e[i].valeur.nombre().entier());
    }
  }
  OptionsEcriture tout;
  tout.cles_triees = tout.indente = tout.barres_non_echappees = true;
  EXPECT_EQ(ecrit(objet({{"b/", Valeur()}, {"a", liste({})}}), tout),
            "{\n  \"a\" : [\n\n  ],\n  \"b/\" : null\n}");
}

// A text written from values, read back and written again with the same
// options gives the same bytes, for every combination of options.
TEST(EcritureDisposition, RelectureStable) {
  const Valeur v = objet({{"z", liste({Valeur::reel(0.1), Valeur::reel(-0.0), Valeur::reel(1e300),
                                       Valeur::non_signe(18446744073709551615u),
                                       Valeur::entier(-5), Valeur::reel(2.5e-8)})},
                          {"a", objet({{"k", Valeur(std::string("x/y\n\xC3\xA9"))},
                                       {"k", Valeur(true)}})},
                          {"m", objet({})},
                          {"l", liste({})}});
  for (int bits = 0; bits < 8; ++bits) {
    OptionsEcriture o;
    o.cles_triees = bits & 1;
    o.barres_non_echappees = bits & 2;
    o.indente = bits & 4;
    auto texte = ecrit(v, o);
    auto relu = lire_valeur_octets(texte);
    ASSERT_TRUE(relu.has_value()) << texte;
    EXPECT_EQ(ecrit(*relu, o), texte);
  }
}

}  // namespace
}  // namespace orvath::donnees
