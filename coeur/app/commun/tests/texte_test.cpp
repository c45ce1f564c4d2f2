// Unicode helpers of the planner's phrases: first capital, lower case,
// trimming of Unicode white space.

#include "coeur/app/commun/texte.hpp"

#include <gtest/gtest.h>

namespace orvath::coeur::commun {
namespace {

TEST(TexteUnicode, MajusculeInitiale) {
  struct Cas {
    std::string_view texte, attendu;
  };
  const Cas cas[] = {{"", ""},
                     {"mardi", "Mardi"},
                     {"été", "Été"},
                     {"ßa", "SSa"},
                     {"ǆemal", "Ǆemal"},
                     {"Déjà", "Déjà"},
                     {"1er mai", "1er mai"},
                     {"\xFFz", "\xFFz"}};
  for (const auto& c : cas) EXPECT_EQ(majuscule_initiale(c.texte), c.attendu) << c.texte;
}

TEST(TexteUnicode, MinusculesCompletes) {
  EXPECT_EQ(en_minuscules("ÉTÉ À NOËL"), "été à noël");
  EXPECT_EQ(en_minuscules("ΟΔΥΣΣΕΥΣ"), "οδυσσευς");  // final sigma
  EXPECT_EQ(en_minuscules("\xC4\xB0"), "i\xCC\x87");   // U+0130
  EXPECT_EQ(en_minuscules("ABC def"), "abc def");
}

TEST(TexteUnicode, RognerLesEspacesUnicode) {
  struct Cas {
    std::string_view texte, attendu;
  };
  const Cas cas[] = {{"", ""},
                     {" \t\n ", ""},
                     {"\xC2\xA0 12 rue \xE2\x80\xAF", "12 rue"},  // NBSP, narrow NBSP
                     {"\xE3\x80\x80x\xE2\x80\xA8", "x"},          // ideographic space, LS
                     {"a b", "a b"},
                     {"\xE2\x80\x8Bx", "\xE2\x80\x8Bx"}};  // ZWSP is no White_Space
  for (const auto& c : cas) EXPECT_EQ(rogner_espaces(c.texte), c.attendu);
}

}  // namespace
}  // namespace orvath::coeur::commun
