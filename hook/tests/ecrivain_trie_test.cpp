// The sorted writer: values read from JSON text and written back must give
// the exact bytes both the desktop program and the agent expect.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "hook/ecrivain_trie.hpp"
#include "hook/lecteur_json.hpp"

namespace orvath::hook {
namespace {

std::string reecrire(std::string_view texte) {
  auto valeur = lire_json(texte);
  EXPECT_TRUE(valeur.has_value()) << texte << " : " << (valeur ? "" : valeur.error().message);
  std::string sortie;
  if (valeur) ecrire_json_trie(*valeur, sortie);
  return sortie;
}

struct Cas {
  std::string_view entree;
  std::string_view attendu;
};

TEST(EcrivainTrie, ClesDansLOrdreNaturel) {
  const Cas cas[] = {
      {R"({"b":1,"a":2})", R"({"a":2,"b":1})"},
      {R"({"x10":0,"x9":0,"x09":0})", R"({"x9":0,"x09":0,"x10":0})"},
      {R"({"B":0,"a":0,"A":0,"b":0})", R"({"a":0,"A":0,"b":0,"B":0})"},
      {R"({"a-b":0,"a_b":0,"a b":0,"a.b":0})", R"({"a b":0,"a_b":0,"a-b":0,"a.b":0})"},
      {R"({"é":0,"z":0,"1":0,"-":0})", R"({"-":0,"1":0,"z":0,"é":0})"},
      {R"({"session_id":"s","hook_event_name":"Stop"})", R"({"hook_event_name":"Stop","session_id":"s"})"},
      {R"({"host":{},"event":{}})", R"({"event":{},"host":{}})"},
      {R"({"hookEventName":0,"decision":0})", R"({"decision":0,"hookEventName":0})"},
      {R"({"updatedPermissions":0,"message":0,"behavior":0})", R"({"behavior":0,"message":0,"updatedPermissions":0})"},
      {R"({"pid":1,"name":2,"bundleID":3})", R"({"bundleID":3,"name":2,"pid":1})"},
      // Sorted at every depth, arrays kept in their order.
      {R"({"z":{"b":[{"d":1,"c":2},3],"a":null},"y":[]})", R"({"y":[],"z":{"a":null,"b":[{"c":2,"d":1},3]}})"},
      // The last of repeated keys wins.
      {R"({"a":1,"b":0,"a":2})", R"({"a":2,"b":0})"},
      {"{}", "{}"},
      {"[]", "[]"},
      {" [ true , false , null ] ", "[true,false,null]"},
  };
  for (const auto& [entree, attendu] : cas) EXPECT_EQ(reecrire(entree), attendu) << entree;
}

TEST(EcrivainTrie, TextesEchappes) {
  const Cas cas[] = {
      {R"("a/b")", R"("a\/b")"},
      {R"("\/")", R"("\/")"},
      {R"("\"\\")", R"("\"\\")"},
      {R"("\b\t\n\f\r")", R"("\b\t\n\f\r")"},
      {R"("\u0000\u0001\u001f\u000b")", R"("\u0000\u0001\u001f\u000b")"},
      {"\"\x7f\"", "\"\x7f\""},
      {R"("Refusé")", R"("Refusé")"},
      {R"("\u00e9\ud83d\ude00")", "\"é\xf0\x9f\x98\x80\""},
      {R"({"a/b":"c"})", R"({"a\/b":"c"})"},
  };
  for (const auto& [entree, attendu] : cas) EXPECT_EQ(reecrire(entree), attendu) << entree;
}

TEST(EcrivainTrie, Nombres) {
  const Cas cas[] = {
      {"0.1", "0.10000000000000001"},
      {"100.0", "100"},
      {"1.5", "1.5"},
      {"123.456", "123.456"},
      {"-2.25", "-2.25"},
      {"0.0001", "0.0001"},
      {"0.00001", "1.0000000000000001e-05"},
      {"9.5367431640625e-7", "9.5367431640625e-07"},
      {"-9.5367431640625e-7", "-9.5367431640625e-07"},
      {"1e16", "10000000000000000"},
      {"1e17", "1e+17"},
      {"1180591620717411303424.0", "1.1805916207174113e+21"},
      {"0.5", "0.5"},
      {"1e21", "1e+21"},
      {"3.0", "3"},
      {"1e-14", "1e-14"},
      {"123456789012345678.0", "1.2345678901234568e+17"},
      {"1.7976931348623157e308", "1.7976931348623157e+308"},
      {"5e-324", "4.9406564584124654e-324"},
      {"1e-400", "0"},
      {"0.0", "0"},
      {"-0.0", "-0"},
      {"-0", "-0"},
      {"0", "0"},
      {"-1", "-1"},
      {"1E2", "100"},
      {"18446744073709551615", "18446744073709551615"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"18446744073709551616", "1.8446744073709552e+19"},
      {"-9223372036854775809", "-9.2233720368547758e+18"},
  };
  for (const auto& [entree, attendu] : cas) EXPECT_EQ(reecrire(entree), attendu) << entree;

  std::string sortie;
  ecrire_reel(std::numeric_limits<double>::quiet_NaN(), sortie);
  sortie += ',';
  ecrire_reel(std::numeric_limits<double>::infinity(), sortie);
  sortie += ',';
  ecrire_reel(-std::numeric_limits<double>::infinity(), sortie);
  EXPECT_EQ(sortie, "null,null,null");
}

// The float form is that of the C library's printf with "%.17g": checked
// against it on random bit patterns and on values around powers of ten and
// the switch between the two forms.
TEST(EcrivainTrie, ReelsCommePrintf) {
  std::mt19937_64 alea(20240617);
  std::vector<double> valeurs;
  for (int i = 0; i < 200'000; ++i) {
    const std::uint64_t bits = alea();
    double x;
    std::memcpy(&x, &bits, sizeof x);
    if (std::isfinite(x)) valeurs.push_back(x);
  }
  for (int e = -330; e <= 308; ++e) {
    const double p = std::pow(10.0, e);
    double x = p;
    for (int k = 0; k < 3; ++k) x = std::nextafter(x, 0.0);
    for (int k = 0; k < 6 && std::isfinite(x); ++k, x = std::nextafter(x, HUGE_VAL)) {
      valeurs.push_back(x);
      valeurs.push_back(-x);
    }
  }
  for (int i = 0; i < 20'000; ++i) valeurs.push_back(static_cast<double>(alea() >> (alea() % 64)) / 1024.0);
  int ecarts = 0;
  for (const double x : valeurs) {
    std::string notre;
    ecrire_reel(x, notre);
    char printf_[64];
    std::snprintf(printf_, sizeof printf_, "%.17g", x);
    if (notre != printf_ && ++ecarts <= 10) ADD_FAILURE() << printf_ << " écrit " << notre;
  }
  EXPECT_EQ(ecarts, 0);
}

TEST(EcrivainTrie, CentVingtHuitNiveaux) {
  std::string tableaux = std::string(128, '[') + std::string(128, ']');
  EXPECT_EQ(reecrire(tableaux), tableaux);
  std::string objets;
  for (int i = 0; i < 127; ++i) objets += R"({"b":0,"a":)";
  objets += "{}";
  for (int i = 0; i < 127; ++i) objets += "}";
  std::string attendu;
  for (int i = 0; i < 127; ++i) attendu += R"({"a":)";
  attendu += "{}";
  for (int i = 0; i < 127; ++i) attendu += R"(,"b":0})";
  EXPECT_EQ(reecrire(objets), attendu);
}

TEST(EcrivainTrie, RognerReel) {
  const Cas cas[] = {{"1.5000", "1.5"}, {"100.000", "100"}, {"100", "100"}, {"0.0", "0"},
                     {"-2.50", "-2.5"}, {"10", "10"},       {"1.", "1"},     {"9.5367431640625000", "9.5367431640625"}};
  for (const auto& [entree, attendu] : cas) EXPECT_EQ(rogner_reel(entree), attendu) << entree;
}

// Lists in ascending natural order.
const std::vector<std::vector<std::string>> ordres = {
    {"a", "a1", "a1b"},
    {"a1", "a01", "a001"},
    {"abc", "aBc", "Abc"},
    {"9", "10", "000011"},
    {"0", "00", "000", "1"},
    {"x9", "x09", "x10"},
    {" ", "_", "-", ",", ";", ":", "!", "?", ".", "'", "\"", "(", ")", "[", "]", "{", "}",
     "@", "*", "/", "\\", "&", "#", "%", "`", "^", "+", "<", "=", ">", "|", "~", "$"},
    {"$", "0", "a", "\xc3\xa9", "\xe2\x82\xac"},  // punctuation, digits, letter, é, €
    {"hook_event_name", "session_id"},
    {"a", "a\x01", "a\x02"},        // control characters: no token, bytes decide
    {"a\x01" "b", "a\x02" "b", "ab"},
    {"a\x7f", "A"},                 // DEL is skipped like a control character
    {"file2", "file10", "File10", "file010"},
};

TEST(EcrivainTrie, OrdreNaturelDesCles) {
  for (const auto& liste : ordres) {
    for (std::size_t i = 0; i + 1 < liste.size(); ++i) {
      EXPECT_TRUE(comparer_cles_naturel(liste[i], liste[i + 1]) < 0) << liste[i] << " / " << liste[i + 1];
      EXPECT_TRUE(comparer_cles_naturel(liste[i + 1], liste[i]) > 0) << liste[i + 1] << " / " << liste[i];
    }
  }
}

// The order is total and strict: only identical keys are equal, the
// comparison is antisymmetric, and a sort by it is consistent.
TEST(EcrivainTrie, OrdreTotal) {
  std::vector<std::string> cles;
  for (const auto& liste : ordres) cles.insert(cles.end(), liste.begin(), liste.end());
  for (const char* c : {"", "A1", "a1", "a 1", "a_1", "1a", "01a", "Z", "z", "zz", "\xf0\x9f\x98\x80"}) cles.emplace_back(c);
  std::ranges::sort(cles);
  cles.erase(std::unique(cles.begin(), cles.end()), cles.end());
  for (const auto& a : cles) {
    for (const auto& b : cles) {
      const auto ab = comparer_cles_naturel(a, b);
      EXPECT_EQ(ab == 0, a == b) << a << " / " << b;
      EXPECT_EQ(ab < 0, comparer_cles_naturel(b, a) > 0) << a << " / " << b;
    }
  }
  std::ranges::stable_sort(cles, [](const auto& a, const auto& b) { return comparer_cles_naturel(a, b) < 0; });
  for (std::size_t i = 0; i < cles.size(); ++i) {
    for (std::size_t j = i + 1; j < cles.size(); ++j) {
      EXPECT_TRUE(comparer_cles_naturel(cles[i], cles[j]) < 0) << cles[i] << " / " << cles[j];
    }
  }
}

// The direct comparison walks both keys without building their forms; it
// must agree with the forms on every pair, ties broken by leading zeros,
// case and bytes included.
TEST(EcrivainTrie, ComparaisonDirecteCommeLesFormes) {
  std::mt19937 tirage(20240611);
  const std::string_view morceaux[] = {"0", "00", "1", "01", "9", "10", "a", "A", "b", "Z", "_", "-", " ", ".",
                                       "\x01", "\x7f", "\xc3\xa9", "\xf0\x9f\x98\x80", "\xff", "\\", "/"};
  std::vector<std::string> cles;
  for (int i = 0; i < 600; ++i) {
    std::string cle;
    const int n = static_cast<int>(tirage() % 6);
    for (int k = 0; k < n; ++k) cle += morceaux[tirage() % std::size(morceaux)];
    cles.push_back(std::move(cle));
  }
  for (const auto& a : cles) {
    const FormeDeCle fa = decouper_cle(a);
    for (std::size_t j = 0; j < 60; ++j) {
      const std::string& b = cles[tirage() % cles.size()];
      EXPECT_EQ(comparer_cles_naturel(a, b), comparer_formes(fa, a, decouper_cle(b), b)) << a << " / " << b;
    }
  }
}

// The lengths counted without writing are the lengths written.
TEST(EcrivainTrie, TailleSansEcrire) {
  for (const std::string_view texte :
       {"null", "true", "false", "0", "-0", "18446744073709551615", "-9223372036854775808", "0.1", "1e300", "-2.5e-7",
        R"("")", R"("a/b\"c\\ \u0001\u001f\t\n\r\b\f é 😀")", "[]", "[1,[2,{}],\"x\"]",
        R"({"z":{"b":[1.5,null],"a":"\/"},"a10":1,"a9":2,"A":true})"}) {
    const auto valeur = lire_json(texte);
    ASSERT_TRUE(valeur) << texte;
    std::string ecrit;
    ecrire_json_trie(*valeur, ecrit);
    EXPECT_EQ(taille_json_triee(*valeur), ecrit.size()) << texte;
  }
}

TEST(EcrivainTrie, FormeDeCle) {
  const FormeDeCle forme = decouper_cle("aB007-\x01" "000\xc3\xa9");
  ASSERT_EQ(forme.jetons.size(), 6u);
  EXPECT_EQ(forme.jetons[0].genre, JetonDeCle::Genre::lettre);
  EXPECT_EQ(forme.jetons[1].valeur, U'b');
  EXPECT_EQ(forme.jetons[2].chiffres, "7");
  EXPECT_EQ(forme.jetons[3].genre, JetonDeCle::Genre::ponctuation);
  EXPECT_EQ(forme.jetons[3].valeur, 2u);
  EXPECT_EQ(forme.jetons[4].chiffres, "0");
  EXPECT_EQ(forme.jetons[5].genre, JetonDeCle::Genre::autre);
  EXPECT_EQ(forme.jetons[5].valeur, U'é');
  EXPECT_EQ(forme.zeros_de_tete, (std::vector<std::uint32_t>{2, 2}));
  EXPECT_EQ(forme.casses, (std::vector<std::uint8_t>{0, 1}));
}

}  // namespace
}  // namespace orvath::hook
