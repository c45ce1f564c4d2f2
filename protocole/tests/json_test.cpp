// Canonical JSON: key order, string escapes of both variants, the layout of
// reals and integers, members by key, and the small canonical payloads.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

#include "donnees/requete/valeur_requete.hpp"
#include "protocole/json.hpp"

namespace orvath::protocole {
namespace {

using donnees::lire_json_general;
using donnees::ValeurRequete;

ValeurRequete lire(std::string_view texte) {
  auto valeur = lire_json_general(texte);
  EXPECT_TRUE(valeur.has_value()) << texte;
  return valeur ? std::move(*valeur) : ValeurRequete();
}

std::string echappe(const ValeurRequete& v) {
  std::string sortie;
  ecrire_json_canonique_echappe(v, sortie);
  return sortie;
}

TEST(JsonCanonique, MembresTriesATousLesNiveaux) {
  const ValeurRequete v = lire(R"({"b":1,"a":[true,null],"c":{"z":"x","y":2.5}})");
  EXPECT_EQ(json_canonique(v), R"({"a":[true,null],"b":1,"c":{"y":2.5,"z":"x"}})");
  // The value itself keeps its order.
  EXPECT_EQ(v.membres().front().first, "b");
}

TEST(JsonCanonique, OrdreDesClesParOctets) {
  const ValeurRequete v = lire(R"({"é":1,"ab":2,"Z":3,"a":4,"B":5,"😀":6,"ﬀ":7})");
  // Bytes order is code-point order: U+FB00 (EF AC 80) before U+1F600 (F0 ...),
  // unlike an order by UTF-16 units.
  EXPECT_EQ(json_canonique(v), R"({"B":5,"Z":3,"a":4,"ab":2,"é":1,"ﬀ":7,"😀":6})");
}

TEST(JsonCanonique, GrandObjetTrieAussi) {
  ValeurRequete v = ValeurRequete::objet();
  std::string attendu = "{";
  for (int i = 0; i < 40; ++i) {
    const std::string cle = "k" + std::to_string(100 + i);
    if (i > 0) attendu += ",";
    attendu += "\"" + cle + "\":" + std::to_string(i);
  }
  attendu += "}";
  for (int i = 39; i >= 0; --i) v.inserer("k" + std::to_string(100 + i), i);
  EXPECT_EQ(json_canonique(v), attendu);
}

TEST(JsonCanonique, EchappementsDesDeuxVariantes) {
  const std::string s = std::string("a/b\"\t") + '\x01';
  const ValeurRequete v = ValeurRequete::objet({{"c/d", s}});
  EXPECT_EQ(json_canonique(v), "{\"c/d\":\"a/b\\\"\\t\\u0001\"}");
  EXPECT_EQ(echappe(v), "{\"c\\/d\":\"a\\/b\\\"\\t\\u0001\"}");
  std::string seul;
  ecrire_texte_json_echappe("//x\\", seul);
  EXPECT_EQ(seul, "\"\\/\\/x\\\\\"");
}

TEST(JsonCanonique, OctetsDeControle) {
  std::string controles;
  for (int i = 0; i < 0x20; ++i) controles.push_back(static_cast<char>(i));
  controles += "\x7F" "é€";
  const std::string attendu =
      "\"\\u0000\\u0001\\u0002\\u0003\\u0004\\u0005\\u0006\\u0007\\b\\t\\n\\u000b\\f\\r"
      "\\u000e\\u000f\\u0010\\u0011\\u0012\\u0013\\u0014\\u0015\\u0016\\u0017\\u0018\\u0019"
      "\\u001a\\u001b\\u001c\\u001d\\u001e\\u001f\x7F" "é€\"";
  EXPECT_EQ(json_canonique(ValeurRequete(controles)), attendu);
}

TEST(JsonCanonique, Nombres) {
  struct Cas {
    ValeurRequete valeur;
    const char* attendu;
  };
  const Cas cas[] = {
      {1.0, "1.0"},
      {0.1, "0.1"},
      {1e-5, "0.00001"},
      {1e-6, "1e-6"},
      {1e16, "1e+16"},
      {1.5e300, "1.5e+300"},
      {-2.5e-7, "-2.5e-7"},
      {5e-324, "5e-324"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {100.0, "100.0"},
      {-1.5, "-1.5"},
      {123456.789, "123456.789"},
      {1e15, "1000000000000000.0"},
      {9999999999999998.0, "9999999999999998.0"},
      {0.000123, "0.000123"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {std::numeric_limits<std::uint64_t>::max(), "18446744073709551615"},
      {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
      {0, "0"},
      {-1, "-1"},
  };
  for (const auto& c : cas) EXPECT_EQ(json_canonique(c.valeur), c.attendu) << c.attendu;
}

TEST(JsonCanonique, ReelsRelusALIdentique) {
  std::mt19937_64 generateur(20251217);
  for (int i = 0; i < 20000; ++i) {
    const double reel = std::bit_cast<double>(generateur());
    if (!std::isfinite(reel)) continue;
    const std::string texte = json_canonique(ValeurRequete(reel));
    auto relu = lire_json_general(texte);
    ASSERT_TRUE(relu.has_value()) << texte;
    ASSERT_TRUE(relu->est_reel()) << texte;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(relu->reel()), std::bit_cast<std::uint64_t>(reel))
        << texte;
  }
}

TEST(JsonCanonique, VidesEtImbriques) {
  EXPECT_EQ(json_canonique(lire("{}")), "{}");
  EXPECT_EQ(json_canonique(lire("[]")), "[]");
  EXPECT_EQ(json_canonique(lire(R"( { "x" : [ {}, [], [[]], {"y":{}} ] } )")),
            R"({"x":[{},[],[[]],{"y":{}}]})");
  std::string tampon = "prefixe:";
  ecrire_json_canonique(lire("[1]"), tampon);
  EXPECT_EQ(tampon, "prefixe:[1]");
}

TEST(ValeursCanoniquesParCle, MembresEtRefus) {
  const auto par_cle = valeurs_canoniques_par_cle(R"({"b": {"y": 1, "x": 2}, "a": "t"})");
  ASSERT_TRUE(par_cle.has_value());
  ASSERT_EQ(par_cle->size(), 2u);
  EXPECT_EQ(par_cle->begin()->first, "a");
  EXPECT_EQ(par_cle->at("a"), "\"t\"");
  EXPECT_EQ(par_cle->at("b"), R"({"x":2,"y":1})");
  EXPECT_FALSE(valeurs_canoniques_par_cle("[1,2]").has_value());
  EXPECT_FALSE(valeurs_canoniques_par_cle("{\"a\":").has_value());
  EXPECT_FALSE(valeurs_canoniques_par_cle("pas du JSON").has_value());
  const auto double_cle = valeurs_canoniques_par_cle(R"({"a":1,"a":{"z":0,"b":2}})");
  ASSERT_TRUE(double_cle.has_value());
  EXPECT_EQ(double_cle->size(), 1u);
  EXPECT_EQ(double_cle->at("a"), R"({"b":2,"z":0})");
}

TEST(ChargesCanoniques, ReponsesDuPont) {
  EXPECT_EQ(json_generation_canonique(4), R"({"generation":4})");
  EXPECT_EQ(json_generation_canonique(-1), R"({"generation":-1})");
  EXPECT_EQ(json_generation_canonique(0), R"({"generation":0})");
  EXPECT_EQ(json_generation_canonique(std::numeric_limits<std::int64_t>::min()),
            R"({"generation":-9223372036854775808})");
}

}  // namespace
}  // namespace orvath::protocole
