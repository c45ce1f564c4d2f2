// Mention spans: UTF-16 offsets, the stored spans over a text, and the spans
// found in an edited text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coeur/espaces_unicode.hpp"
#include "coeur/portees_de_mention.hpp"

namespace orvath::coeur {
namespace {

MentionDeMembre membre(std::uint8_t n) {
  MentionDeMembre m;
  m.cle.fill(n);
  return m;
}

TEST(PorteesDeMention, UnitesEtPositionsUtf16) {
  EXPECT_EQ(unites_utf16("abc"), 3u);
  EXPECT_EQ(unites_utf16("é😀"), 3u);
  EXPECT_EQ(unites_utf16(""), 0u);
  const std::string texte = "a😀b";  // bytes: a(0) 😀(1..4) b(5)
  EXPECT_EQ(position_en_octets(texte, 0), 0u);
  EXPECT_EQ(position_en_octets(texte, 1), 1u);
  EXPECT_EQ(position_en_octets(texte, 2), 5u) << "au milieu d'une paire : le caractère suivant";
  EXPECT_EQ(position_en_octets(texte, 3), 5u);
  EXPECT_EQ(position_en_octets(texte, 4), 6u);
  EXPECT_EQ(position_en_octets(texte, 99), 6u);
}

TEST(PorteesDeMention, LesPorteesStockeesSurLeTexte) {
  const std::string texte = "Salut @Anne et @Bob";
  const std::vector<PorteeDeMention> portees = {
      {membre(1), 6, 5},
      {MentionDeTous{}, 100, 3},   // starts past the end
      {MentionDeRole{7}, 15, 100}, // runs past the end
      {MentionDIci{}, 3, 0},       // empty
  };
  const auto couverts = portees_du_texte(texte, portees);
  ASSERT_EQ(couverts.size(), 2u);
  EXPECT_EQ(couverts[0].etiquette, "@Anne");
  EXPECT_EQ(couverts[0].cible, CibleDeMention(membre(1)));
  EXPECT_EQ(couverts[1].etiquette, "@Bob");
  EXPECT_EQ(couverts[1].cible, CibleDeMention(MentionDeRole{7}));
  EXPECT_TRUE(portees_du_texte("", portees).empty());
}

// The edit of a room message: the old spans come first, then the members.
TEST(PorteesDeMention, LesPorteesDUnTexteModifie) {
  const std::string ancien = "Merci @Anne";
  const std::vector<PorteeDeMention> stockees = {{membre(1), 6, 5}};
  std::vector<CandidatDeMention> candidats = portees_du_texte(ancien, stockees);
  candidats.push_back({"@Anne", membre(2)});        // a namesake in the member list
  candidats.push_back({"@Anne-Sophie", membre(3)});
  candidats.push_back({"@Bo", membre(4)});
  candidats.push_back({"@everyone", MentionDeTous{}});
  candidats.push_back({"", MentionDIci{}});

  const std::string nouveau = "   😀 @Anne, @Anne-Sophie et @Bob et @Anne @everyone  ";
  const std::string_view t = rogner_espaces(nouveau);
  const auto portees = trouver_les_portees(t, candidats);
  // "😀 " is 3 units: @Anne at 3; ", " then @Anne-Sophie's "@Anne" part was
  // taken first by the old label, so @Anne-Sophie overlaps and is refused.
  const std::vector<PorteeDeMention> attendues = {
      {membre(1), 3, 5},
      {membre(1), 10, 5},
      {membre(4), 26, 3},
      {membre(1), 34, 5},
      {MentionDeTous{}, 40, 9},
  };
  EXPECT_EQ(portees, attendues);
}

TEST(PorteesDeMention, UneEtiquetteNeChevauchePasSesPropresCorrespondances) {
  const std::vector<CandidatDeMention> candidats = {{"@a@a", MentionDIci{}}};
  const auto portees = trouver_les_portees("@a@a@a@a", candidats);
  EXPECT_EQ(portees, (std::vector<PorteeDeMention>{{MentionDIci{}, 0, 4}, {MentionDIci{}, 4, 4}}));
  EXPECT_TRUE(trouver_les_portees("@anne", std::vector<CandidatDeMention>{{"@Anne", membre(1)}}).empty())
      << "la casse compte";
}

}  // namespace
}  // namespace orvath::coeur
