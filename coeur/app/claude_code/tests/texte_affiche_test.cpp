// The shaping of shown texts: cutting at user-perceived characters,
// squeezing white space, and the plain form of Markdown.

#include "coeur/app/claude_code/texte_affiche.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orvath::coeur::claude_code {
namespace {

// A family: four people joined by zero-width joiners, one character.
const std::string famille = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7\xE2\x80\x8D\xF0\x9F\x91\xA6";

TEST(TexteAfficheClaude, CouperAuxCaracteresPercus) {
  EXPECT_EQ(couper_graphemes(famille + "ab", 1), famille);
  EXPECT_EQ(couper_graphemes("e\xCC\x81t\xC3\xA9", 1), "e\xCC\x81");  // e and a combining accent
  EXPECT_EQ(couper_graphemes("court", 10), "court");
  EXPECT_EQ(couper_graphemes("abc", 0), "");
}

TEST(TexteAfficheClaude, ResserrerLesEspaces) {
  const struct {
    std::string texte;
    std::size_t n;
    std::string attendu;
  } cas[] = {
      {"  a \t\n b\xC2\xA0\xE2\x80\x83" "c  ", 10, "a b c"},
      {"", 5, ""},
      {" \n ", 5, ""},
      {"abcdef", 6, "abcdef"},
      {"abcdefg", 6, "abcde…"},
      {famille + famille + famille, 2, famille + "…"},
  };
  for (const auto& c : cas) EXPECT_EQ(resserrer_texte(c.texte, c.n), c.attendu) << c.texte;

  const std::string long_texte(300, 'x');
  const std::string r = resserrer_texte(long_texte, 140);
  EXPECT_EQ(r, std::string(139, 'x') + "…");
}

TEST(TexteAfficheClaude, TexteSansMarkdown) {
  const struct {
    std::string texte;
    std::string attendu;
  } cas[] = {
      {"## Fini\n\nLes **tests** passent.", "Fini\n\nLes tests passent."},
      {"#titre", "#titre"},
      {"#\n\ntexte", "texte"},
      {"####### sept", "####### sept"},
      {"a\n### b\n#### c", "a\nb\nc"},
      {"texte # pas au début", "texte # pas au début"},
      {"```rust\nfn x()\n```", " rust\nfn x()\n "},
      {"__gras__ et `code` et ***trois***", "gras et code et *trois*"},
      {"#\xC2\xA0insécable", "insécable"},
  };
  for (const auto& c : cas) EXPECT_EQ(texte_sans_markdown(c.texte), c.attendu) << c.texte;
}

}  // namespace
}  // namespace orvath::coeur::claude_code
