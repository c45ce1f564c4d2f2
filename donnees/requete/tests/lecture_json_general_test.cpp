// The strict JSON reader of request values and the compact writer: faults
// with their texts and positions, the number kinds, repeated keys, and the
// round trip of values through text.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "donnees/requete/valeur_requete.hpp"

namespace orvath::donnees {
namespace {

TEST(LectureJsonGeneral, TextesBienFormes) {
  struct Cas {
    std::string_view entree;
    std::string_view compact;
  };
  const Cas cas[] = {
      {" \t\r\n1 ", "1"},
      {"[]", "[]"},
      {"{}", "{}"},
      {R"({ "a" : [ true , false , null ] , "b" : { } })", R"({"a":[true,false,null],"b":{}})"},
      {R"({"a":1,"b":2,"a":3})", R"({"a":3,"b":2})"},
      {R"({"a":{"x":1},"a":[2]})", R"({"a":[2]})"},
      {R"("\/\"\\\b\f\n\r\t\u00e9\u00E9\ud83d\ude00\u0000")",
       "\"/\\\"\\\\\\b\\f\\n\\r\\té\xC3\xA9\xF0\x9F\x98\x80\\u0000\""},
      {"\"\x7F\xE2\x80\xA8\"", "\"\x7F\xE2\x80\xA8\""},
      {"0", "0"},
      {"-1", "-1"},
      {"1.0", "1.0"},
      {"1e0", "1.0"},
      {"1E+2", "100.0"},
      {"-0", "-0.0"},
      {"0.1", "0.1"},
      {"9223372036854775807", "9223372036854775807"},
      {"9223372036854775808", "9223372036854775808"},
      {"18446744073709551615", "18446744073709551615"},
      {"18446744073709551616", "18446744073709551616.0"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"-9223372036854775809", "-9223372036854775808.0"},
      {"1e-400", "0.0"},
      {"-1e-400", "-0.0"},
      {"2.4703282292062328e-324", "5e-324"},
      {"1.7976931348623157e308", "1.7976931348623157e+308"},
  };
  for (const auto& c : cas) {
    auto v = lire_json_general(c.entree);
    ASSERT_TRUE(v.has_value()) << c.entree << " : " << v.error();
    EXPECT_EQ(ecrire_json_compact(*v), c.compact) << c.entree;
  }
}

// Objects larger than the pairwise check of repeated keys: each key once,
// in its first place with its last value, the other members in order.
TEST(LectureJsonGeneral, ClesRepeteesDansUnGrandObjet) {
  std::string texte = "{";
  std::string attendu = "{";
  for (int i = 0; i < 40; ++i) {
    const int valeur = i == 0 ? 102 : i == 5 ? 103 : i == 39 ? 101 : i;
    texte += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    attendu += "\"k" + std::to_string(i) + "\":" + std::to_string(valeur) + (i < 39 ? "," : "}");
  }
  texte += R"("k39":101,"k0":102,"k5":[],"k5":103})";
  auto v = lire_json_general(texte);
  ASSERT_TRUE(v.has_value()) << v.error();
  EXPECT_EQ(ecrire_json_compact(*v), attendu);
}

// A relay answer of 200,000 members (2 MB): each member used to be looked
// up among all those before it, some 2·10^10 key comparisons that held the
// reading thread for minutes. The object is read through a sorted index.
TEST(LectureJsonGeneral, ObjetDeDeuxCentMilleMembres) {
  constexpr int n = 200'000;
  std::string texte = "{";
  for (int i = 0; i < n; ++i) texte += "\"m" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  texte += R"("m0":"dernier"})";
  auto v = lire_json_general(texte);
  ASSERT_TRUE(v.has_value()) << v.error();
  ASSERT_EQ(v->membres().size(), std::size_t{n});
  EXPECT_EQ(v->membres().front().first, "m0");
  EXPECT_EQ(v->membres().front().second, ValeurRequete("dernier"));
  EXPECT_EQ(v->membres().back().first, "m" + std::to_string(n - 1));
}

TEST(LectureJsonGeneral, GenresDesNombres) {
  EXPECT_TRUE(lire_json_general("18446744073709551615")->est_non_signe());
  EXPECT_TRUE(lire_json_general("-9223372036854775808")->est_negatif());
  EXPECT_TRUE(lire_json_general("18446744073709551616")->est_reel());
  EXPECT_TRUE(lire_json_general("-9223372036854775809")->est_reel());
  auto zero_negatif = lire_json_general("-0");
  ASSERT_TRUE(zero_negatif->est_reel());
  EXPECT_TRUE(std::signbit(zero_negatif->reel()));
  // Correct rounding on a halfway case: 2^53 + 1 lies exactly between two
  // doubles and goes to the even one.
  EXPECT_EQ(lire_json_general("9007199254740993.0")->reel(), 9007199254740992.0);
}

TEST(LectureJsonGeneral, FautesAvecTexteEtPosition) {
  struct Cas {
    std::string_view entree;
    std::string_view erreur;
  };
  const Cas cas[] = {
      {"", "fin inattendue (octet 0)"},
      {"   ", "fin inattendue (octet 3)"},
      {"nul", "mot inconnu (octet 0)"},
      {"nullx", "des octets après la valeur (octet 4)"},
      {"[nullx]", "« , » ou « ] » attendu (octet 5)"},
      {"01", "zéro de tête (octet 2)"},
      {"-", "chiffre attendu (octet 1)"},
      {"-a", "chiffre attendu (octet 1)"},
      {"1.", "chiffre attendu après « . » (octet 2)"},
      {"1e+", "chiffre attendu dans l'exposant (octet 3)"},
      {"1e400", "nombre trop grand (octet 5)"},
      {"-1e400", "nombre trop grand (octet 6)"},
      {"[1,]", "valeur attendue (octet 3)"},
      {"[1,2", "« , » ou « ] » attendu (octet 4)"},
      {"[", "fin inattendue (octet 1)"},
      {"{", "clé attendue (octet 1)"},
      {R"({"a":1,})", "clé attendue (octet 7)"},
      {R"({"a":1,)", "clé attendue (octet 7)"},
      {R"({"a" 1})", "« : » attendu (octet 5)"},
      {R"({"a":1 "b":2})", "« , » ou « } » attendu (octet 7)"},
      {"\"a\nb\"", "caractère de contrôle dans un texte (octet 2)"},
      {"\"abc", "texte non fermé (octet 4)"},
      {"\"\\", "échappement tronqué (octet 2)"},
      {R"("\x")", "échappement inconnu (octet 3)"},
      {R"("\u00)", "\\u tronqué (octet 3)"},
      {R"("\u00g0")", "\\u (octet 3)"},
      {R"("\u+041")", "\\u (octet 3)"},
      {R"("\udc00")", "demi-caractère seul (octet 7)"},
      {R"("\ud800")", "demi-caractère seul (octet 7)"},
      {R"("\ud800\u0041")", "demi-caractère invalide (octet 13)"},
      {"\"\xC3\x28\"", "UTF-8 invalide (octet 4)"},
      {"\"\xED\xA0\x80\"", "UTF-8 invalide (octet 5)"},
      {"\"\xC0\xAF\"", "UTF-8 invalide (octet 4)"},
      {"\xEF\xBB\xBF{}", "valeur attendue (octet 0)"},
      {"\f1", "valeur attendue (octet 0)"},
      {"'a'", "valeur attendue (octet 0)"},
  };
  for (const auto& c : cas) {
    auto v = lire_json_general(c.entree);
    ASSERT_FALSE(v.has_value()) << c.entree;
    EXPECT_EQ(v.error(), "lecture JSON : " + std::string(c.erreur)) << c.entree;
  }
}

TEST(LectureJsonGeneral, ProfondeurLimiteeA512) {
  auto imbrique = [](int n, std::string_view milieu) {
    return std::string(static_cast<std::size_t>(n), '[') + std::string(milieu) +
           std::string(static_cast<std::size_t>(n), ']');
  };
  EXPECT_TRUE(lire_json_general(imbrique(512, "1")).has_value());
  EXPECT_TRUE(lire_json_general(imbrique(513, "")).has_value());
  EXPECT_EQ(lire_json_general(imbrique(513, "1")).error(),
            "lecture JSON : trop profond (octet 513)");
  // Far deeper than the limit: refused without exhausting the stack.
  EXPECT_EQ(lire_json_general(std::string(100000, '[')).error(),
            "lecture JSON : trop profond (octet 513)");
}

// Random trees written compactly and read back give equal values: every
// kind and every number survives the text.
ValeurRequete valeur_au_hasard(std::mt19937_64& alea, int profondeur) {
  auto choix = alea() % (profondeur > 3 ? 6 : 8);
  switch (choix) {
    case 0: return ValeurRequete();
    case 1: return ValeurRequete(alea() % 2 == 0);
    case 2: return ValeurRequete(alea() >> (alea() % 64));
    case 3: return ValeurRequete(static_cast<std::int64_t>(alea() | (std::uint64_t{1} << 63)));
    case 4: {
      double d;
      do {
        auto bits = alea();
        std::memcpy(&d, &bits, sizeof d);
      } while (!std::isfinite(d));
      return ValeurRequete(d);
    }
    case 5: {
      std::string s;
      auto n = alea() % 12;
      for (std::size_t i = 0; i < n; ++i) {
        static constexpr std::string_view morceaux[] = {"a", "\"", "\\", "/", "\n", "\x01",
                                                        "\x7F", "é", "\xF0\x9F\x98\x80", " "};
        s += morceaux[alea() % std::size(morceaux)];
      }
      return ValeurRequete(std::move(s));
    }
    case 6: {
      ValeurRequete t = ValeurRequete::tableau();
      for (auto n = alea() % 5; n > 0; --n) t.ajouter(valeur_au_hasard(alea, profondeur + 1));
      return t;
    }
    default: {
      ValeurRequete o = ValeurRequete::objet();
      for (auto n = alea() % 5; n > 0; --n)
        o.inserer(std::string(1, static_cast<char>('a' + alea() % 6)),
                  valeur_au_hasard(alea, profondeur + 1));
      return o;
    }
  }
}

TEST(LectureJsonGeneral, AllerRetourParLeTexte) {
  std::mt19937_64 alea(12345);
  for (int i = 0; i < 2000; ++i) {
    auto v = valeur_au_hasard(alea, 0);
    auto texte = ecrire_json_compact(v);
    auto relu = lire_json_general(texte);
    ASSERT_TRUE(relu.has_value()) << texte << " : " << relu.error();
    ASSERT_EQ(*relu, v) << texte;
    ASSERT_EQ(ecrire_json_compact(*relu), texte);
  }
}

}  // namespace
}  // namespace orvath::donnees
