// Emoji texts, expression tokens and the readable form of message texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coeur/app/communautes/emojis.hpp"
#include "coeur/app/communautes/jetons_d_expression.hpp"
#include "donnees/foundation_json/base64.hpp"

namespace orvath::coeur::communautes {
namespace {

// Base64url without padding of the bytes.
std::string url(const std::vector<std::uint8_t>& octets) {
  std::string t = donnees::encoder_base64(octets);
  for (char& c : t) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  while (!t.empty() && t.back() == '=') t.pop_back();
  return t;
}

std::vector<std::uint8_t> reference(std::size_t taille, std::uint8_t drapeaux, std::uint8_t format = 0) {
  std::vector<std::uint8_t> r(taille, 0xAB);
  r[0] = 1;
  r[49] = drapeaux;
  r[50] = format;
  return r;
}

const std::string communaute = url(std::vector<std::uint8_t>(16, 7));

TEST(QueDesEmojis, UnATroisEmojisSansCompterLesBlancs) {
  struct Cas {
    std::string texte;
    bool attendu;
  };
  const Cas cas[] = {
      {"😂", true},
      {" 😂 😂\t😂 ", true},
      {"😂😂😂😂", false},
      {"👍🏽", true},
      {"👨‍👩‍👧", true},
      {"❤️", true},
      {"❤", false},  // shown as text by default, alone
      {"1️⃣", true},
      {"😂a", false},
      {"", false},
      {"   ", false},
      {"a", false},
  };
  for (const Cas& c : cas) EXPECT_EQ(que_des_emojis(c.texte), c.attendu) << c.texte;
}

TEST(Jetons, ReferencesEtJetonsSelonLaGrammaire) {
  const std::string sans_cle = url(reference(51, 2));
  const std::string avec_cle = url(reference(83, 1, 2));
  EXPECT_EQ(sans_cle.size(), 68u);
  EXPECT_EQ(avec_cle.size(), 111u);
  EXPECT_TRUE(reference_valide(sans_cle));
  EXPECT_TRUE(reference_valide(sans_cle + "=="));
  EXPECT_TRUE(reference_valide(avec_cle));
  EXPECT_FALSE(reference_valide(url(reference(83, 0))));  // key flag clear with a key
  EXPECT_FALSE(reference_valide(url(reference(51, 1))));  // key flag set without one
  EXPECT_FALSE(reference_valide(url(reference(51, 0, 3))));

  struct Cas {
    std::string texte;
    bool jeton;
  };
  const Cas cas[] = {
      {"<:ab:" + communaute + ">", true},
      {"<:chat_2:" + communaute + ":" + sans_cle + ">", true},
      {"<:a:" + communaute + ">", false},
      {"<:" + std::string(33, 'a') + ":" + communaute + ">", false},
      {"<:ch-at:" + communaute + ">", false},
      {"<:chat:" + communaute.substr(1) + ">", false},
      {"<:chat:" + communaute + ":" + sans_cle + ":x>", false},
      {"<:chat:" + communaute + ":" + url(reference(51, 0, 3)) + ">", false},
      {"<:chat>", false},
  };
  for (const Cas& c : cas) EXPECT_EQ(analyser_jeton(c.texte).has_value(), c.jeton) << c.texte;
  const auto j = analyser_jeton("<:chat_2:" + communaute + ":" + sans_cle + ">");
  ASSERT_TRUE(j);
  EXPECT_EQ(j->nom, "chat_2");
  EXPECT_EQ(j->communaute, (std::array<std::uint8_t, 16>{7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}));
  EXPECT_EQ(j->reference, sans_cle);
}

TEST(TexteLisible, PosesEtJetonsDevenusLisibles) {
  struct Cas {
    std::string texte;
    std::string lisible;
  };
  const std::string jeton = "<:chat:" + communaute + ">";
  const Cas cas[] = {
      {"x " + jeton + " !", "x :chat: !"},
      {jeton + jeton, ":chat::chat:"},
      {"a <: sans fin", "a <: sans fin"},
      {"<:x:" + communaute + "> " + jeton, "<:x:" + communaute + "> :chat:"},
      {"  <pose:doute/13r1129801006201>\n", "🤨 \tAvatar : Doute"},
      {"<pose:salut/13R1129801006201>", "😊 \tAvatar : Joie"},
      {"texte simple", "texte simple"},
  };
  for (const Cas& c : cas) EXPECT_EQ(texte_lisible_du_message(c.texte), c.lisible) << c.texte;
}

}  // namespace
}  // namespace orvath::coeur::communautes
