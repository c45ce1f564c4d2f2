// Accent folding and search keys; the folding table is checked against the
// canonical decomposition of each letter as ICU gives it.

#include "coeur/app/commun/sans_accents.hpp"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace orvath::coeur::commun {
namespace {

std::string utf8(UChar32 c) {
  std::string s;
  icu::UnicodeString(c).toUTF8String(s);
  return s;
}

TEST(SansAccents, Cas) {
  struct Cas {
    std::string_view texte;
    std::string_view sans_accents;
    std::string_view plie;
  };
  const Cas cas[] = {
      {"", "", ""},
      {"Plain ASCII, 123!", "Plain ASCII, 123!", "plain ascii, 123!"},
      {"Été à Noël", "Ete a Noel", "ete a noel"},
      {"e\xCC\x81t\xC3\xA9", "ete", "ete"},  // e + U+0301, then é
      {"Œuvre Straße Łódź", "Œuvre Straße Łodz", "œuvre straße łodz"},
      {"ἀλήθεια Ωμέγα", "ἀλήθεια Ωμέγα", "ἀλήθεια ωμέγα"},
      {"\xE1\xBA\xA4", "\xE1\xBA\xA4", "a"},        // U+1EA4 stays, folds once lower-cased
      {"\xC4\xB0stanbul", "Istanbul", "istanbul"},  // U+0130
      {"ÆØÐÞßĐĦŁı", "ÆØÐÞßĐĦŁı", "æøðþßđħłı"},
      {"Ǎǎ Ơơ Ưư Șș Țț", "Aa Oo Uu Ss Tt", "aa oo uu ss tt"},
      {"ỹ Ỹ", "y Ỹ", "y y"},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(sans_accents(c.texte), c.sans_accents) << c.texte;
    EXPECT_EQ(plier_texte(c.texte), c.plie) << c.texte;
  }
}

TEST(SansAccents, OrdreDesCles) {
  EXPECT_TRUE(ordre_sans_accents("école", "Ecole2"));
  EXPECT_FALSE(ordre_sans_accents("Ecole2", "école"));
  EXPECT_FALSE(ordre_sans_accents("Ecole", "école"));
  EXPECT_FALSE(ordre_sans_accents("école", "Ecole"));
  std::vector<std::string> noms = {"zèbre", "Ecole", "abricot", "école", "Éclair"};
  std::stable_sort(noms.begin(), noms.end(), ordre_sans_accents);
  EXPECT_EQ(noms, (std::vector<std::string>{"abricot", "Éclair", "Ecole", "école", "zèbre"}));
}

// Every Latin letter that folds must decompose canonically into the same
// base letter followed by marks; letters of the blocks that do not fold are
// the ones the table leaves out on purpose.
TEST(SansAccents, TableConformeAuxDecompositionsCanoniques) {
  UErrorCode statut = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(statut);
  ASSERT_TRUE(U_SUCCESS(statut));
  int plies = 0;
  for (UChar32 c = 0xC0; c <= 0x1EFF; ++c) {
    if (c >= 0x300 && c <= 0x36F) continue;
    const std::string lettre = utf8(c);
    const std::string plie = sans_accents(lettre);
    if (plie == lettre) continue;
    ++plies;
    ASSERT_EQ(plie.size(), 1u) << std::hex << c;
    icu::UnicodeString decomposee;
    nfd->normalize(icu::UnicodeString(c), decomposee, statut);
    ASSERT_TRUE(U_SUCCESS(statut));
    EXPECT_EQ(decomposee.char32At(0), static_cast<UChar32>(plie[0])) << std::hex << c;
    for (int32_t i = 1; i < decomposee.length(); ++i) {
      EXPECT_TRUE(decomposee.charAt(i) >= 0x300 && decomposee.charAt(i) <= 0x36F) << std::hex << c;
    }
  }
  EXPECT_EQ(plies, 232);
}

}  // namespace
}  // namespace orvath::coeur::commun
