// The Unicode text helpers: clusters, white space, lower case and lossy
// UTF-8, on the cases where a byte or code-point shortcut goes wrong.

#include "coeur/app/claude_code/texte_unicode.hpp"

#include <gtest/gtest.h>

namespace orvath::coeur::claude_code {
namespace {

TEST(TexteUnicodeClaude, ClustersDeGraphemes) {
  const std::string famille = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";  // 👨‍👩‍👧
  const struct {
    std::string texte;
    std::size_t clusters;
  } cas[] = {{"", 0}, {"abc", 3}, {"a\r\nb", 3}, {"a\n\rb", 4}, {"e\xCC\x81t\xC3\xA9", 3}, {famille + "x", 2},
             {"\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", 1} /* flag: two regional indicators */};
  for (const auto& c : cas) EXPECT_EQ(compter_graphemes(c.texte), c.clusters) << c.texte;

  EXPECT_EQ(sauter_graphemes(famille + "/src", 1), "/src");
  EXPECT_EQ(sauter_graphemes("e\xCC\x81/x", 1), "/x");
  EXPECT_EQ(sauter_graphemes("a\r\nb", 2), "b");
  EXPECT_EQ(sauter_graphemes("ab", 0), "ab");
  EXPECT_EQ(sauter_graphemes("ab", 5), "");
}

TEST(TexteUnicodeClaude, EspacesUnicodeAuxDeuxBouts) {
  EXPECT_EQ(rogner_espaces(" \t\n a b \r\n"), "a b");
  EXPECT_EQ(rogner_espaces("\xC2\xA0x\xE3\x80\x80"), "x");         // no-break and ideographic spaces
  EXPECT_EQ(rogner_espaces("\xE2\x80\x8Bx"), "\xE2\x80\x8Bx");     // a zero-width space is not white space
  EXPECT_EQ(rogner_espaces("   "), "");
  EXPECT_EQ(rogner_espaces("\xFFx "), "\xFFx");
}

TEST(TexteUnicodeClaude, MinusculesCompletes) {
  EXPECT_EQ(en_minuscules("/Users/ME/.SSH"), "/users/me/.ssh");
  EXPECT_EQ(en_minuscules("\xC3\x89T\xC3\x89"), "\xC3\xA9t\xC3\xA9");            // ÉTÉ
  EXPECT_EQ(en_minuscules("\xC4\xB0"), "i\xCC\x87");                              // İ: two code points
  EXPECT_EQ(en_minuscules("\xCE\x9F\xCE\xA3"), "\xCE\xBF\xCF\x82");              // ΟΣ: final sigma
}

}  // namespace
}  // namespace orvath::coeur::claude_code
