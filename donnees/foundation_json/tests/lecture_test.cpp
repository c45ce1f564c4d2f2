// The dialect's text reader: kinds of what it reads, every fault with its
// text and byte position, the nesting limit, and its behaviour on damaged
// input.

#include "donnees/foundation_json/lecture.hpp"

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "donnees/foundation_json/ecriture.hpp"

namespace orvath::donnees {
namespace {

Valeur liste(std::initializer_list<Valeur> l) { return Valeur(Valeur::Liste(l)); }

Valeur objet(std::initializer_list<std::pair<const char*, Valeur>> entrees) {
  Valeur::Objet o;
  for (const auto& [c, v] : entrees) o.push_back({c, v});
  return Valeur(std::move(o));
}

TEST(LectureDialecte, ValeursLues) {
  struct Cas {
    std::string_view entree;
    Valeur attendue;
  };
  const Cas cas[] = {
      {" 1 ", Valeur::entier(1)},
      {"0", Valeur::entier(0)},
      {"-0", Valeur::reel(-0.0)},
      {"-0.0", Valeur::reel(-0.0)},
      {"1.0", Valeur::reel(1.0)},
      {"1e0", Valeur::reel(1.0)},
      {"1E2", Valeur::reel(100.0)},
      {"-12", Valeur::entier(-12)},
      {"9223372036854775807", Valeur::entier(9223372036854775807)},
      {"-9223372036854775808", Valeur::entier(std::numeric_limits<std::int64_t>::min())},
      {"9223372036854775808", Valeur::non_signe(9223372036854775808u)},
      {"18446744073709551615", Valeur::non_signe(18446744073709551615u)},
      {"18446744073709551616", Valeur::reel(18446744073709551616.0)},
      {"99999999999999999999", Valeur::reel(1e20)},
      {"-9223372036854775809", Valeur::reel(-9223372036854775808.0)},
      {"1e-400", Valeur::reel(0.0)},
      {"-1e-400", Valeur::reel(-0.0)},
      {"0.1", Valeur::reel(0.1)},
      {"4.9406564584124654e-324", Valeur::reel(4.9406564584124654e-324)},
      {"1.7976931348623157e308", Valeur::reel(1.7976931348623157e308)},
      {"null", Valeur()},
      {"true", Valeur(true)},
      {"false", Valeur(false)},
      {"[]", liste({})},
      {"{}", objet({})},
      {" [ 1 , [ ] , { } ] ", liste({Valeur::entier(1), liste({}), objet({})})},
      {R"({"a":1,"a":2})", objet({{"a", Valeur::entier(1)}, {"a", Valeur::entier(2)}})},
      {R"({ "b" : null , "a" : [true] })",
       objet({{"b", Valeur()}, {"a", liste({Valeur(true)})}})},
      {R"("\/\"\\\b\f\n\r\t")", Valeur(std::string("/\"\\\b\f\n\r\t"))},
      {R"("\u00e9\u00E9\u+041")", Valeur(std::string("\xC3\xA9\xC3\xA9" "A"))},
      {R"("\ud83d\ude00")", Valeur(std::string("\xF0\x9F\x98\x80"))},
      {R"("\u0000")", Valeur(std::string(1, '\0'))},
      {"\"\x7F\xC3\xA9\xE2\x82\xAC\xF4\x8F\xBF\xBF\"",
       Valeur(std::string("\x7F\xC3\xA9\xE2\x82\xAC\xF4\x8F\xBF\xBF"))},
      {"\"une phrase assez longue pour d\xC3\xA9passer huit octets \\u00e0 la fois\"",
       Valeur(std::string("une phrase assez longue pour d\xC3\xA9passer huit octets \xC3\xA0 la fois"))},
  };
  for (const auto& c : cas) {
    auto v = lire_valeur_octets(c.entree);
    ASSERT_TRUE(v.has_value()) << c.entree << " : " << v.error().affichage();
    EXPECT_EQ(*v, c.attendue) << c.entree;
  }
}

TEST(LectureDialecte, FautesAvecTexteEtPosition) {
  struct Cas {
    std::string_view entree;
    std::string_view message;
  };
  const Cas cas[] = {
      {"", "fin inattendue (octet 0)"},
      {"   ", "fin inattendue (octet 3)"},
      {"nul", "mot inconnu (octet 0)"},
      {"nulx", "mot inconnu (octet 0)"},
      {"[tru]", "mot inconnu (octet 1)"},
      {"nullx", "des octets après la valeur (octet 4)"},
      {"1 2", "des octets après la valeur (octet 2)"},
      {"[nullx]", "« , » ou « ] » attendu (octet 5)"},
      {"01", "zéro de tête (octet 2)"},
      {"-00.5", "zéro de tête (octet 3)"},
      {"-", "chiffre attendu (octet 1)"},
      {"-x", "chiffre attendu (octet 1)"},
      {"-.5", "chiffre attendu (octet 1)"},
      {"1.", "chiffre attendu après « . » (octet 2)"},
      {"1.e5", "chiffre attendu après « . » (octet 2)"},
      {"1e", "chiffre attendu dans l'exposant (octet 2)"},
      {"1e+", "chiffre attendu dans l'exposant (octet 3)"},
      {"1E-x", "chiffre attendu dans l'exposant (octet 3)"},
      {"1e400", "nombre trop grand (octet 5)"},
      {"[-1.8e308]", "nombre trop grand (octet 9)"},
      {"[1,]", "valeur attendue (octet 3)"},
      {"[1,2", "« , » ou « ] » attendu (octet 4)"},
      {"[1 2]", "« , » ou « ] » attendu (octet 3)"},
      {"[", "fin inattendue (octet 1)"},
      {"[1,", "fin inattendue (octet 3)"},
      {"{", "clé attendue (octet 1)"},
      {R"({"a":1,})", "clé attendue (octet 7)"},
      {R"({"a":1,)", "clé attendue (octet 7)"},
      {R"({"a":1,  )", "clé attendue (octet 9)"},
      {"{1:2}", "clé attendue (octet 1)"},
      {R"({"a" 1})", "« : » attendu (octet 5)"},
      {R"({"a")", "« : » attendu (octet 4)"},
      {R"({"a":)", "fin inattendue (octet 5)"},
      {R"({"a":1 "b":2})", "« , » ou « } » attendu (octet 7)"},
      {R"({"a":1)", "« , » ou « } » attendu (octet 6)"},
      {"\"a\nb\"", "caractère de contrôle dans un texte (octet 2)"},
      {"\"a\tb\"", "caractère de contrôle dans un texte (octet 2)"},
      {"\"abc", "texte non fermé (octet 4)"},
      {"\"abcdefghijklmnop", "texte non fermé (octet 17)"},
      {"\"\\", "échappement tronqué (octet 2)"},
      {R"("\x")", "échappement inconnu (octet 3)"},
      {R"("\U0041")", "échappement inconnu (octet 3)"},
      {R"("\u00)", "\\u tronqué (octet 3)"},
      {R"("\u00g0")", "\\u (octet 3)"},
      {R"("\u-041")", "\\u (octet 3)"},
      {R"("\u0+41")", "\\u (octet 3)"},
      {R"("\udc00")", "demi-caractère seul (octet 7)"},
      {R"("\ud800")", "demi-caractère seul (octet 7)"},
      {R"("\ud800x")", "demi-caractère seul (octet 7)"},
      {R"("\ud800\u0041")", "demi-caractère invalide (octet 13)"},
      {R"("\ud800\ud800")", "demi-caractère invalide (octet 13)"},
      {R"("\ud800\u00)", "\\u tronqué (octet 9)"},
      {"\"\xC3\x28\"", "UTF-8 invalide (octet 4)"},
      {"\"\xC3\"", "UTF-8 invalide (octet 3)"},
      {"\"\xC0\xAF\"", "UTF-8 invalide (octet 4)"},
      {"\"\xED\xA0\x80\"", "UTF-8 invalide (octet 5)"},
      {"\"\xF4\x90\x80\x80\"", "UTF-8 invalide (octet 6)"},
      {"\"\xFF\"", "UTF-8 invalide (octet 3)"},
      // A fault met before the closing quote comes first.
      {"\"\xFF\\q\"", "échappement inconnu (octet 4)"},
      {"\"\xFF", "texte non fermé (octet 2)"},
      {"\xEF\xBB\xBF{}", "valeur attendue (octet 0)"},
      {"\f1", "valeur attendue (octet 0)"},
      {"[1]\f", "des octets après la valeur (octet 3)"},
      {"'a'", "valeur attendue (octet 0)"},
      {"+1", "valeur attendue (octet 0)"},
  };
  for (const auto& c : cas) {
    auto v = lire_valeur_octets(c.entree);
    ASSERT_FALSE(v.has_value()) << c.entree;
    EXPECT_EQ(v.error().genre(), ErreurJson::Genre::Lecture);
    EXPECT_EQ(v.error().message(), c.message) << c.entree;
  }
  EXPECT_EQ(lire_valeur_octets("[1,]").error().affichage(),
            "lecture JSON : valeur attendue (octet 3)");
}

std::string imbrique(std::size_t n, std::string_view milieu) {
  return std::string(n, '[') + std::string(milieu) + std::string(n, ']');
}

TEST(LectureDialecte, ProfondeurLimitee) {
  EXPECT_TRUE(lire_valeur_octets(imbrique(512, "1")).has_value());
  EXPECT_TRUE(lire_valeur_octets(imbrique(513, "")).has_value());
  EXPECT_EQ(lire_valeur_octets(imbrique(513, "1")).error().message(), "trop profond (octet 513)");
  EXPECT_EQ(lire_valeur_octets(imbrique(514, "")).error().message(), "trop profond (octet 513)");
  std::string objets;
  for (int i = 0; i < 513; ++i) objets += "{\"a\":";
  objets += "1";
  objets += std::string(513, '}');
  EXPECT_EQ(lire_valeur_octets(objets).error().message(), "trop profond (octet 2565)");
  // Far deeper than the limit, as a hostile input would be: refused without
  // exhausting the stack.
  EXPECT_EQ(lire_valeur_octets(std::string(1'000'000, '[')).error().message(),
            "trop profond (octet 513)");
}

TEST(LectureDialecte, EntreeEnOctets) {
  const std::uint8_t octets[] = {'[', '1', ',', '"', 0xC3, 0xA9, '"', ']'};
  auto v = lire_valeur_octets(std::span<const std::uint8_t>(octets));
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(*v, liste({Valeur::entier(1), Valeur(std::string("\xC3\xA9"))}));
}

// Damaged documents (bytes flipped, inserted, removed, cut short) are read
// or refused, never more: under the sanitizers this shows that no input
// makes the reader step outside its buffer. Every accepted document must be
// written back and read again to the same value.
TEST(LectureDialecte, SurvitAuxEntreesAbimees) {
  const std::string modele =
      R"({"nom":"Zo\u00e9 \/ \"x\"","n":[1,-2,3.5,1e-7,18446744073709551615,-0],)"
      R"("o":{"a":{"b":[true,false,null,{}]},"a":"\ud83d\ude00"},"t":"\u00e9t\u00e9 \u20ac"})";
  ASSERT_TRUE(lire_valeur_octets(modele).has_value());
  std::mt19937_64 alea(2024);
  const std::string octets_utiles = "{}[]\",:\\/ -+.0123456789eEnulltruefalse\xC3\xA9\xFF\x01";
#if defined(__SANITIZE_ADDRESS__)
  const int essais = 20'000;
#else
  const int essais = 100'000;
#endif
  int acceptes = 0;
  for (int i = 0; i < essais; ++i) {
    std::string t = modele;
    for (auto n = 1 + alea() % 4; n > 0; --n) {
      std::size_t pos = alea() % (t.size() + 1);
      char c = octets_utiles[alea() % octets_utiles.size()];
      switch (alea() % 4) {
        case 0: if (pos < t.size()) t[pos] = c; break;
        case 1: t.insert(t.begin() + static_cast<std::ptrdiff_t>(pos), c); break;
        case 2: if (pos < t.size()) t.erase(pos, 1); break;
        default: t.resize(pos); break;
      }
    }
    // A copy in a buffer of its exact size, so that any read past its end
    // shows under the sanitizers.
    std::unique_ptr<char[]> exact(new char[t.size()]);
    std::memcpy(exact.get(), t.data(), t.size());
    auto v = lire_valeur_octets(std::string_view(exact.get(), t.size()));
    if (!v) {
      EXPECT_EQ(v.error().genre(), ErreurJson::Genre::Lecture);
      continue;
    }
    ++acceptes;
    auto ecrit = ecrire_valeur_texte(*v);
    ASSERT_TRUE(ecrit.has_value()) << t;
    auto relu = lire_valeur_octets(*ecrit);
    ASSERT_TRUE(relu.has_value()) << *ecrit;
    EXPECT_EQ(ecrire_valeur_texte(*relu).value(), *ecrit);
  }
  // The mutations must leave some documents readable for the last check to
  // mean anything.
  EXPECT_GT(acceptes, essais / 100);
}

}  // namespace
}  // namespace orvath::donnees
