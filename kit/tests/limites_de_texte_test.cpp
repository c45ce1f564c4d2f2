// Grapheme and word boundaries against the Unicode 15 break test files that
// Debian's unicode-data ships (the Unicode version of ICU 72), then the word
// steps of the text input, which pass over spaces and punctuation.

#include "kit/limites_de_texte.hpp"
#include "tests/soutien/absent.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace orvath::kit {
namespace {

const std::filesystem::path dossier_unicode = "/usr/share/unicode/auxiliary";

void en_utf8(std::uint32_t c, std::string& s) {
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Each line of a break test file: "÷ 0061 × 0308 ÷ 0062 ÷ # ...", the text
// and the byte offsets of its "÷" marks.
struct CasDeCoupure {
  std::size_t ligne = 0;
  std::string texte;
  std::vector<std::size_t> limites;
};

std::vector<CasDeCoupure> lire(const std::filesystem::path& fichier) {
  std::vector<CasDeCoupure> cas;
  std::ifstream f(fichier);
  std::string ligne;
  std::size_t numero = 0;
  while (std::getline(f, ligne)) {
    ++numero;
    ligne = ligne.substr(0, ligne.find('#'));
    if (ligne.find_first_not_of(" \t") == std::string::npos) continue;
    CasDeCoupure c;
    c.ligne = numero;
    std::size_t i = 0;
    while (i < ligne.size()) {
      if (ligne.compare(i, 2, "\xC3\xB7") == 0) {  // ÷
        c.limites.push_back(c.texte.size());
        i += 2;
      } else if (ligne.compare(i, 2, "\xC3\x97") == 0) {  // ×
        i += 2;
      } else if (std::isxdigit(static_cast<unsigned char>(ligne[i]))) {
        std::uint32_t code = 0;
        const auto r = std::from_chars(ligne.data() + i, ligne.data() + ligne.size(), code, 16);
        en_utf8(code, c.texte);
        i = static_cast<std::size_t>(r.ptr - ligne.data());
      } else {
        ++i;
      }
    }
    cas.push_back(std::move(c));
  }
  return cas;
}

class FichiersDeCoupure : public ::testing::TestWithParam<const char*> {};

TEST_P(FichiersDeCoupure, LesLimitesSontCellesDuFichierUnicode) {
  const auto fichier = dossier_unicode / GetParam();
  if (!std::filesystem::exists(fichier))
    ORVATH_ABSENT() << fichier << " absent : installer le paquet unicode-data (scripts/installer-dependances)";
  const bool mots = std::string(GetParam()).starts_with("Word");
  const auto cas = lire(fichier);
  ASSERT_GT(cas.size(), 500u);
  std::size_t echecs = 0;
  for (const auto& c : cas) {
    const auto obtenues = mots ? word_boundaries(c.texte) : grapheme_boundaries(c.texte);
    if (obtenues != c.limites && ++echecs <= 10) ADD_FAILURE() << GetParam() << " ligne " << c.ligne;
  }
  EXPECT_EQ(echecs, 0u) << "sur " << cas.size() << " cas";
  // The grapheme steps agree with the boundaries, both ways.
  if (!mots) {
    for (const auto& c : cas) {
      std::vector<std::size_t> avant{0}, arriere{c.texte.size()};
      while (avant.back() < c.texte.size()) avant.push_back(next_grapheme(c.texte, avant.back()));
      while (arriere.front() > 0) arriere.insert(arriere.begin(), previous_grapheme(c.texte, arriere.front()));
      ASSERT_EQ(avant, c.limites) << "ligne " << c.ligne;
      ASSERT_EQ(arriere, c.limites) << "ligne " << c.ligne;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Unicode15, FichiersDeCoupure, ::testing::Values("GraphemeBreakTest.txt", "WordBreakTest.txt"));

TEST(PasDeMots, LesEspacesEtLaPonctuationSontEnjambes) {
  struct Cas {
    const char* texte;
    std::size_t depuis;
    std::size_t suivant;
    std::size_t precedent;
  };
  const Cas cas[] = {
      {"foo, bar", 5, 8, 0},      // from the start of "bar": back over ", " to 0
      {"foo, bar", 3, 8, 0},      // from the end of "foo": on to the end of "bar"
      {"foo, bar", 6, 8, 5},      // from inside "bar"
      {"foo, bar", 0, 3, 0},
      {"foo, bar", 8, 8, 5},
      {"l'été 2024, ok", 0, 7, 0},  // the apostrophe joins letters
      {"3,14 et 2", 0, 4, 0},      // the comma joins digits
      {"  ... !", 0, 7, 0},        // no word at all
      {"", 0, 0, 0},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(next_word(c.texte, c.depuis), c.suivant) << c.texte << " depuis " << c.depuis;
    EXPECT_EQ(previous_word(c.texte, c.depuis), c.precedent) << c.texte << " depuis " << c.depuis;
  }
  // "l'été": the word ends after the second é (7 bytes).
  EXPECT_EQ(next_word("l'été 2024, ok", 7), 12u);
  EXPECT_EQ(previous_word("l'été 2024, ok", 12), 8u);
}

TEST(PasDeGraphemes, UnAccentCombineVaAvecSaLettre) {
  EXPECT_EQ(next_grapheme("e\xCC\x81t", 0), 3u);
  EXPECT_EQ(previous_grapheme("e\xCC\x81t", 3), 0u);
  EXPECT_EQ(previous_grapheme("ab", 0), 0u);
  EXPECT_EQ(next_grapheme("ab", 2), 2u);
  // An emoji family is one grapheme.
  const std::string famille = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
  EXPECT_EQ(next_grapheme(famille, 0), famille.size());
}

}  // namespace
}  // namespace orvath::kit
