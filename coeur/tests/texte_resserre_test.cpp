// Trimming Unicode white space and tidying short texts from the platform.

#include <gtest/gtest.h>

#include <string>

#include "coeur/espaces_unicode.hpp"
#include "coeur/resserrer_texte.hpp"

namespace orvath::coeur {
namespace {

struct Cas {
  std::string entree;
  std::string sortie;
};

TEST(TexteResserre, RognerLesEspacesUnicode) {
  const Cas cas[] = {
      {"  a b  ", "a b"},
      {"\t\n\v\f\r x \r\n", "x"},
      {"\u00A0\u3000\u2029x\u202F\u205F\u1680\u0085", "x"},
      {"\u200Bx\u200B", "\u200Bx\u200B"},  // zero-width space is no white space
      {"", ""},
      {" \u2003 ", ""},
      {"é  ", "é"},
      {"\xff  ", "\xff"},
  };
  for (const Cas& c : cas) EXPECT_EQ(rogner_espaces(c.entree), c.sortie) << c.entree;
}

TEST(TexteResserre, CoupeAuxEspacesEtControlesEtGarde80Caracteres) {
  const std::string quatre_vingt_dix_e = [] {
    std::string s;
    for (int i = 0; i < 90; ++i) s += "é";
    return s;
  }();
  std::string quatre_vingts_e;
  for (int i = 0; i < 80; ++i) quatre_vingts_e += "é";
  const Cas cas[] = {
      {"  Bohemian\tRhapsody\n ", "Bohemian Rhapsody"},
      {"     ", ""},
      {"a\x07" "b\x7f" "c\u0085d\u009Fe", "a b c d e"},
      {"Les\u00A0\u00A0Rita   Mitsouko", "Les Rita Mitsouko"},
      {quatre_vingt_dix_e, quatre_vingts_e},
      {std::string(79, 'x') + " yz", std::string(79, 'x') + " "},
      {std::string(85, 'x'), std::string(80, 'x')},
      {"a\xffz", "a\uFFFDz"},
  };
  for (const Cas& c : cas) EXPECT_EQ(resserrer_texte(c.entree), c.sortie) << c.entree;
}

}  // namespace
}  // namespace orvath::coeur
