// The strict JSON reader of the hook program: what it accepts, what it
// refuses, and how numbers are kept.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "hook/lecteur_json.hpp"

namespace orvath::hook {
namespace {

TEST(LecteurJsonDuCrochet, AccepteLeJsonStandard) {
  const std::string_view textes[] = {
      "{}", " \t\r\n{} \t\r\n", "[1,-2,3.5,\"x\",true,false,null,{},[]]",
      R"({"a":{"b":[{"c":"d"}]}})", R"("\ud834\udd1e")", "\"\xf4\x8f\xbf\xbf\"", "0", "-0.0e-0", "1E+2",
      R"("\u0000")", "\"\x7f\"",
  };
  for (std::string_view t : textes) EXPECT_TRUE(lire_json(t).has_value()) << t;
}

TEST(LecteurJsonDuCrochet, RefuseCeQuiNEstPasDuJsonStrict) {
  const std::string_view textes[] = {
      "", " ", "{", "[1,]", "{\"a\":1,}", "{a:1}", "{'a':1}", "[1 2]", "{} {}", "{}x",
      "01", "-", "+1", "1.", ".5", "1e", "1e+", "0x10", "NaN", "Infinity", "-Infinity",
      "tru", "nul", "True",
      "\"a", "\"\\x\"", R"("\u12")", R"("\u12G4")",
      R"("\ud800")", R"("\udc00")", R"("\ud800\u0041")", R"("\ud800x")",
      "\"a\tb\"", "\"a\nb\"", "\"\x01\"",
      "\"\xff\"", "\"\xc0\xaf\"", "\"\xed\xa0\x80\"", "\"\xf4\x90\x80\x80\"", "\"\xe2\x82\"",
      "\v{}", "\f{}", "\xc2\xa0{}",
      "1e400", "-1e400",
  };
  for (std::string_view t : textes) EXPECT_FALSE(lire_json(t).has_value()) << t;
}

TEST(LecteurJsonDuCrochet, CentVingtHuitNiveauxAuPlus) {
  const std::string a128 = std::string(128, '[') + std::string(128, ']');
  const std::string a129 = std::string(129, '[') + std::string(129, ']');
  EXPECT_TRUE(lire_json(a128).has_value());
  EXPECT_FALSE(lire_json(a129).has_value());
  std::string o128, o129;
  for (int i = 0; i < 128; ++i) o128 += R"({"a":)";
  o129 = R"({"a":)" + o128;
  o128 += "0" + std::string(128, '}');
  o129 += "0" + std::string(129, '}');
  EXPECT_TRUE(lire_json(o128).has_value());
  EXPECT_FALSE(lire_json(o129).has_value());
  // A deep input fails quickly and without exhausting the stack.
  EXPECT_FALSE(lire_json(std::string(1'000'000, '[')).has_value());
}

TEST(LecteurJsonDuCrochet, GenreDesNombres) {
  const auto lire = [](std::string_view t) { return lire_json(t).value().contenu; };
  EXPECT_EQ(std::get<std::uint64_t>(lire("0")), 0u);
  EXPECT_EQ(std::get<std::uint64_t>(lire("18446744073709551615")), UINT64_MAX);
  EXPECT_EQ(std::get<std::int64_t>(lire("-1")), -1);
  EXPECT_EQ(std::get<std::int64_t>(lire("-9223372036854775808")), INT64_MIN);
  EXPECT_EQ(std::get<double>(lire("-9223372036854775809")), -9223372036854775809.0);
  EXPECT_EQ(std::get<double>(lire("18446744073709551616")), 18446744073709551616.0);
  EXPECT_EQ(std::get<double>(lire("2.0")), 2.0);
  EXPECT_EQ(std::get<double>(lire("2e0")), 2.0);
  EXPECT_TRUE(std::signbit(std::get<double>(lire("-0"))));
  EXPECT_TRUE(std::signbit(std::get<double>(lire("-1e-999"))));
  EXPECT_EQ(std::get<double>(lire("0.000000000000000000000000000000001e-300000000000000000000")), 0.0);
}

TEST(LecteurJsonDuCrochet, TextesDecodes) {
  const auto texte = [](std::string_view t) { return std::get<std::string>(lire_json(t).value().contenu); };
  EXPECT_EQ(texte(R"("a\"b\\c\/d\b\f\n\r\t")"), "a\"b\\c/d\b\f\n\r\t");
  EXPECT_EQ(texte(R"("\u00e9\u20AC\ud83d\ude00")"), "é€\xf0\x9f\x98\x80");
  EXPECT_EQ(texte(R"("\u0000x")"), std::string("\0x", 2));
}

// A repeated key keeps its last value, also in large objects.
TEST(LecteurJsonDuCrochet, CleRepeteeGardeSaDerniereValeur) {
  for (int membres : {3, 2000}) {
    std::string t = "{";
    for (int i = 0; i < membres; ++i) t += "\"k" + std::to_string(i % 7) + "\":" + std::to_string(i) + ",";
    t.back() = '}';
    auto v = lire_json(t);
    ASSERT_TRUE(v.has_value());
    const Objet& o = *v->objet();
    EXPECT_EQ(o.size(), static_cast<std::size_t>(std::min(membres, 7)));
    for (int k = 0; k < std::min(membres, 7); ++k) {
      int dernier = k;
      while (dernier + 7 < membres) dernier += 7;
      const Valeur* valeur = chercher(o, "k" + std::to_string(k));
      ASSERT_NE(valeur, nullptr);
      EXPECT_EQ(std::get<std::uint64_t>(valeur->contenu), static_cast<std::uint64_t>(dernier));
    }
  }
}

}  // namespace
}  // namespace orvath::hook
