// The one UTF-8 validation: its boundaries, and the same verdicts, scalar
// counts and replacements as ICU's converter on random bytes.

#include "donnees/utf8.hpp"

#include <gtest/gtest.h>

#include <unicode/ustring.h>

#include <random>
#include <string>
#include <vector>

namespace orvath::donnees {
namespace {

TEST(Utf8, BornesDesSequences) {
  struct Cas {
    std::string octets;
    bool valide;
  };
  const Cas cas[] = {
      {"", true},
      {"\x7F", true},
      {"\xC2\x80", true},                   // U+0080
      {"\xDF\xBF", true},                   // U+07FF
      {"\xE0\xA0\x80", true},               // U+0800
      {"\xED\x9F\xBF", true},               // U+D7FF
      {"\xEE\x80\x80", true},               // U+E000
      {"\xEF\xBF\xBF", true},               // U+FFFF
      {"\xF0\x90\x80\x80", true},           // U+10000
      {"\xF4\x8F\xBF\xBF", true},           // U+10FFFF
      {"\xC0\xAF", false},                  // overlong "/"
      {"\xC1\xBF", false},                  // overlong
      {"\xE0\x9F\xBF", false},              // overlong U+07FF
      {"\xED\xA0\x80", false},              // surrogate U+D800
      {"\xF0\x8F\xBF\xBF", false},          // overlong U+FFFF
      {"\xF4\x90\x80\x80", false},          // above U+10FFFF
      {"\xF5\x80\x80\x80", false},          // no such lead byte
      {"\x80", false},                      // a lone continuation byte
      {"\xE2\x82", false},                  // cut short
      {"a\xC3", false},                     // cut short at the end
      {"\xC3\xA9t\xC3\xA9", true},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(est_utf8_valide(c.octets), c.valide) << testing::PrintToString(c.octets);
  }
  static_assert(est_utf8_valide("\xC3\xA9"), "constant evaluation");
}

TEST(Utf8, LectureEtEcritureDesScalaires) {
  const std::string texte = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  std::size_t position = 0;
  std::u32string lus;
  while (position < texte.size()) lus.push_back(lire_scalaire(texte, position));
  EXPECT_EQ(lus, U"aé€😀");
  std::string reecrit;
  for (char32_t c : lus) ajouter_scalaire(reecrit, c);
  EXPECT_EQ(reecrit, texte);
  EXPECT_EQ(nombre_de_scalaires(texte), 4u);
  // An ill-formed subpart is passed over whole: E2 82 then "x".
  const std::string coupe = "\xE2\x82x";
  position = 0;
  EXPECT_EQ(lire_scalaire(coupe, position), caractere_de_remplacement);
  EXPECT_EQ(position, 2u);
  EXPECT_EQ(longueur_utf8_valide(coupe, 0), 0u);
  EXPECT_EQ(longueur_utf8_valide(coupe, 2), 1u);
}

// ICU's converter, an implementation of its own: its verdict, and its
// conversion with each maximal ill-formed subpart replaced by U+FFFD.
struct VueDIcu {
  bool valide;
  std::string remplace;
  std::size_t scalaires;
};

VueDIcu selon_icu(const std::string& octets) {
  std::vector<UChar> unites(octets.size() * 2 + 1);
  std::int32_t longueur = 0;
  std::int32_t remplacements = 0;
  UErrorCode statut = U_ZERO_ERROR;
  u_strFromUTF8WithSub(unites.data(), static_cast<std::int32_t>(unites.size()), &longueur, octets.data(),
                       static_cast<std::int32_t>(octets.size()), 0xFFFD, &remplacements, &statut);
  EXPECT_TRUE(U_SUCCESS(statut));
  std::string remplace(octets.size() * 3 + 4, '\0');
  std::int32_t taille = 0;
  statut = U_ZERO_ERROR;
  u_strToUTF8(remplace.data(), static_cast<std::int32_t>(remplace.size()), &taille, unites.data(), longueur, &statut);
  EXPECT_TRUE(U_SUCCESS(statut));
  remplace.resize(static_cast<std::size_t>(taille));
  return {remplacements == 0, remplace, static_cast<std::size_t>(u_countChar32(unites.data(), longueur))};
}

TEST(Utf8, CommeLeConvertisseurDIcu) {
  static const std::string morceaux[] = {
      "a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xC3", "\x80", "\xBF", "\xC0\xAF", "\xE0\x80\xAF",
      "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF5", "\xFF", "\xE2\x82", "\xF0\x9F\x98", "\xEF\xBF\xBD"};
  std::mt19937 alea(28);
  int invalides = 0;
  for (int i = 0; i < 5000; ++i) {
    std::string octets;
    for (auto n = alea() % 12; n > 0; --n) {
      // Random bytes now and then, pieces of sequences otherwise.
      if (alea() % 4 == 0) {
        octets.push_back(static_cast<char>(alea() & 0xFF));
      } else {
        octets += morceaux[alea() % std::size(morceaux)];
      }
    }
    const VueDIcu icu = selon_icu(octets);
    ASSERT_EQ(est_utf8_valide(octets), icu.valide) << testing::PrintToString(octets);
    ASSERT_EQ(utf8_avec_remplacement(octets), icu.remplace) << testing::PrintToString(octets);
    if (icu.valide) {
      ASSERT_EQ(nombre_de_scalaires(octets), icu.scalaires);
    } else {
      ++invalides;
      ASSERT_FALSE(nombre_de_scalaires(octets).has_value());
    }
  }
  EXPECT_GT(invalides, 1000);
  EXPECT_LT(invalides, 4900);
}

}  // namespace
}  // namespace orvath::donnees
