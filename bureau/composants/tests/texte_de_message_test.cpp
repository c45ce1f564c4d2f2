// The message text's links, highlights and custom expression tokens.

#include <gtest/gtest.h>

#include <string>

#include "bureau/composants/expressions_en_texte.hpp"
#include "bureau/composants/liens_du_message.hpp"
#include "donnees/foundation_json/base64.hpp"

namespace orvath::composants {
namespace {

struct CasDeLien {
  std::string_view texte;
  std::vector<LienTrouve> liens;
};

TEST(LiensDuMessage, BornesPonctuationEtPrecedents) {
  const CasDeLien cas[] = {
      {"Voir https://exemple.fr/a.", {{5, 25, "https://exemple.fr/a"}}},
      {"(www.exemple.fr)", {{1, 15, "https://www.exemple.fr"}}},
      {"«http://a.fr/b»", {{2, 15, "http://a.fr/b"}}},
      {"lien : \"https://a.fr?!\"", {{8, 20, "https://a.fr"}}},
      // Glued to a letter: skipped, the search resumes 4 bytes on and finds
      // the pattern after the apostrophe in the same word.
      {"xhttp://'www.a.fr", {{9, 17, "https://www.a.fr"}}},
      {"xhttps://a.fr", {}},
      {"\xF0\x9F\x98\x80https://a.fr", {}},  // an emoji is not allowed before a link
      {"\xC2\xA0https://a.fr", {{2, 14, "https://a.fr"}}},  // no-break space is white space
      {"\xE2\x80\x83https://a.fr", {{3, 15, "https://a.fr"}}},  // em space
      {"www.", {}},
      {"www!", {}},
      {"www.a!", {{0, 5, "https://www.a"}}},
      {"HTTPS://A.FR WWW.B.FR", {}},
      {"https://a.fr,https://b.fr", {{0, 25, "https://a.fr,https://b.fr"}}},
      {"https://a.fr\nhttp://b.fr\tet www.c.fr", {{0, 12, "https://a.fr"}, {13, 24, "http://b.fr"}, {28, 36, "https://www.c.fr"}}},
      {"https://a.fr\xE2\x80\xA8suite", {{0, 12, "https://a.fr"}}},  // line separator ends the run
      {"", {}},
  };
  for (const auto& c : cas) EXPECT_EQ(liens_du_message(c.texte), c.liens) << c.texte;
}

TEST(LiensDuMessage, NormalisationDuLienOuvert) {
  const std::pair<std::string_view, std::string_view> cas[] = {
      {"https://a.fr", "https://a.fr"},   {"http://a.fr).", "http://a.fr"},
      {"www.a.fr»", "https://www.a.fr"},  {"exemple.fr", "https://exemple.fr"},
      {"HTTP://A.FR", "https://HTTP://A.FR"},
  };
  for (const auto& [lien, url] : cas) EXPECT_EQ(normaliser_lien(lien), url) << lien;
}

kit::PPalette palette_d_essai() {
  kit::PPalette p{};
  p.accent = {0.6f, 0.8f, 0.5f, 0.9f};
  p.accent_strong = {0.62f, 0.7f, 0.4f, 1};
  return p;
}

TEST(SurlignagesDuMessage, MentionsPuisLiensHorsMentions) {
  const kit::PPalette p = palette_d_essai();
  const std::string texte = "@Nina voir https://a.fr et @Paul https://b.fr";
  // The second mention covers the second link; the third ends past the text.
  const PlageDeMention mentions[] = {{27, 45, false}, {0, 5, true}, {40, 999, false}};
  const auto s = surlignages_du_message(mentions, texte, false, p);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0], (Surlignage{0, 5, {.couleur = p.accent_strong, .graisse = 600, .fond = p.accent.fois_alpha(0.16f)}}));
  EXPECT_EQ(s[1], (Surlignage{11, 23, {.couleur = p.accent_strong, .soulignement = 1.0f}}));
  EXPECT_EQ(s[2], (Surlignage{27, 45, {.couleur = p.accent_strong, .graisse = 600, .fond = p.accent.fois_alpha(0.08f)}}));

  const Hsla blanc{0, 0, 1, 1};
  const auto miens = surlignages_du_message(mentions, texte, true, p);
  ASSERT_EQ(miens.size(), 3u);
  EXPECT_EQ(miens[0].style, (StyleDeSurlignage{.couleur = blanc, .graisse = 600, .fond = Hsla{0, 0, 1, 0.16f}}));
  EXPECT_EQ(miens[1].style, (StyleDeSurlignage{.couleur = blanc, .soulignement = 1.0f}));
  EXPECT_EQ(miens[2].style.fond, (Hsla{0, 0, 1, 0.16f}));
}

TEST(SurlignagesDuMessage, MentionsHorsDesCaracteresIgnoreesEtTriStable) {
  const kit::PPalette p = palette_d_essai();
  // "é" is two bytes: a range cutting it is ignored, as one reversed or
  // one ending past the text.
  const std::string texte = "é @a";
  const PlageDeMention mauvaises[] = {{1, 4, false}, {3, 2, false}, {3, 6, false}};
  EXPECT_TRUE(surlignages_du_message(mauvaises, texte, false, p).empty());

  // 25 mentions given backwards come out by start; two equal starts keep
  // their input order.
  std::string long_texte(100, 'x');
  std::vector<PlageDeMention> mentions;
  for (int i = 24; i >= 0; --i) mentions.push_back({static_cast<std::size_t>(i * 4), static_cast<std::size_t>(i * 4 + 2), false});
  mentions.push_back({0, 3, true});
  const auto s = surlignages_du_message(mentions, long_texte, false, p);
  ASSERT_EQ(s.size(), 26u);
  for (std::size_t i = 1; i < s.size(); ++i) EXPECT_LE(s[i - 1].debut, s[i].debut);
  EXPECT_EQ(s[0].fin, 2u);
  EXPECT_EQ(s[1].fin, 3u);
}

// A URL-safe unpadded identifier of 16 bytes.
std::string id_url(std::uint8_t graine) {
  std::array<std::uint8_t, 16> octets{};
  for (std::size_t i = 0; i < octets.size(); ++i) octets[i] = static_cast<std::uint8_t>(graine + i * 17);
  std::string t = donnees::encoder_base64(octets);
  while (t.ends_with('=')) t.pop_back();
  for (char& c : t) c = c == '+' ? '-' : c == '/' ? '_' : c;
  return t;
}

std::string passe(std::size_t taille, std::uint8_t version, std::uint8_t drapeaux, std::uint8_t genre) {
  std::vector<std::uint8_t> o(taille, 0xAB);
  o[0] = version;
  for (std::size_t i = 1; i <= 16; ++i) o[i] = static_cast<std::uint8_t>(i);
  o[49] = drapeaux;
  o[50] = genre;
  std::string t = donnees::encoder_base64(o);
  while (t.ends_with('=')) t.pop_back();
  for (char& c : t) c = c == '+' ? '-' : c == '/' ? '_' : c;
  return t;
}

TEST(ExpressionsEnTexte, JetonsValidesEtCandidatsRestesTexte) {
  const std::string id = id_url(3);
  const std::string ok = "<:ok:" + id + ">";
  const std::string passe_courte = passe(51, 1, 0, 2);
  const std::string passe_longue = passe(83, 1, 1, 0);
  std::string id_bits = id;
  id_bits.back() = 'B';  // the 22nd character's 4 low bits carry no data
  const std::pair<std::string, bool> cas[] = {
      {ok, true},
      {"<:" + std::string(32, 'a') + ":" + id + ">", true},
      {"<:a:" + id + ">", false},
      {"<:" + std::string(33, 'a') + ":" + id + ">", false},
      {"<:ok:" + id.substr(1) + ">", false},
      {"<:ok:" + id + "A>", false},
      {"<:ok:" + id.substr(0, 21) + "=>", false},
      {"<:ok:" + id.substr(0, 21) + "+>", false},
      {"<:ok:" + id_bits + ">", false},
      {"<:ok:" + id + ":" + passe_courte + ">", true},
      {"<:ok:" + id + ":" + passe_longue + ">", true},
      {"<:ok:" + id + ":" + passe(51, 1, 1, 0) + ">", false},
      {"<:ok:" + id + ":" + passe(83, 1, 0, 0) + ">", false},
      {"<:ok:" + id + ":" + passe(51, 2, 0, 0) + ">", false},
      {"<:ok:" + id + ":" + passe(51, 1, 0, 3) + ">", false},
      {"<:ok:" + id + ":" + passe_courte + ":x>", false},
      {"<:ok>", false},
      {"<:>", false},
  };
  for (const auto& [jeton, valide] : cas) EXPECT_EQ(lire_expression_en_texte(jeton).has_value(), valide) << jeton;

  const auto lue = lire_expression_en_texte("<:ok:" + id + ":" + passe_longue + ">");
  ASSERT_TRUE(lue);
  EXPECT_EQ(lue->nom, "ok");
  EXPECT_EQ(lue->jeton, passe_longue);
  EXPECT_EQ(identifiant_en_texte(lue->id), donnees::encoder_base64(*donnees::decoder_base64(
                                               [&] {
                                                 std::string t = id;
                                                 for (char& c : t) c = c == '-' ? '+' : c == '_' ? '/' : c;
                                                 return t + "==";
                                               }(),
                                               donnees::BitsRestants::DoiventEtreNuls)));
}

TEST(ExpressionsEnTexte, DecoupageEnSegments) {
  const std::string id = id_url(9);
  const std::string ok = "<:ok:" + id + ">";
  const auto genres = [](const std::string& texte) {
    std::string s;
    for (const auto& seg : decouper_emotes(texte)) {
      s += seg.expression ? "E" : "T";
      s += "(" + std::to_string(seg.debut) + "," + std::to_string(seg.fin) + ")";
    }
    return s;
  };
  const std::size_t n = ok.size();
  const auto t = [](std::size_t v) { return std::to_string(v); };
  EXPECT_EQ(genres("a " + ok + " b"), "T(0,2)E(2," + t(2 + n) + ")T(" + t(2 + n) + "," + t(4 + n) + ")");
  EXPECT_EQ(genres(ok + ok), "E(0," + t(n) + ")E(" + t(n) + "," + t(2 * n) + ")");
  EXPECT_EQ(genres(""), "");
  EXPECT_EQ(genres("sans jeton"), "T(0,10)");
  // "<:" right before a token: the first candidate fails and the search
  // resumes two bytes later.
  EXPECT_EQ(genres("<:" + ok), "T(0,2)E(2," + t(2 + n) + ")");
  // No ">" for the first "<:", a later token still found.
  EXPECT_EQ(genres("<:x " + ok), "T(0,4)E(4," + t(4 + n) + ")");
  // A first ">" 180 bytes away is too far; exactly 179 away is a candidate.
  const std::string loin = "<:" + std::string(177, 'a') + ">";
  EXPECT_EQ(genres(loin + " " + ok), "T(0," + t(181) + ")E(" + t(181) + "," + t(181 + n) + ")");
  // A too-long token parses never, whatever its shape.
  EXPECT_FALSE(lire_expression_en_texte("<:" + std::string(177, 'a') + ">"));
}

TEST(ExpressionsEnTexte, CommunauteDeLExpression) {
  const std::string p = passe(51, 1, 0, 0);
  std::array<std::uint8_t, 16> attendue{};
  for (std::size_t i = 0; i < 16; ++i) attendue[i] = static_cast<std::uint8_t>(i + 1);
  // The pass wins over the room's community.
  EXPECT_EQ(communaute_de_l_expression(p, std::string("AAAAAAAAAAAAAAAAAAAAAA==")), identifiant_en_texte(attendue));
  EXPECT_EQ(communaute_de_l_expression(std::nullopt, std::string("salon")), "salon");
  EXPECT_EQ(communaute_de_l_expression(std::nullopt, std::nullopt), std::nullopt);
  EXPECT_EQ(communaute_de_l_expression(std::string("AAAA"), std::string("salon")), std::nullopt);
  EXPECT_EQ(communaute_de_l_expression(std::string("pas du base64 !"), std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace orvath::composants
