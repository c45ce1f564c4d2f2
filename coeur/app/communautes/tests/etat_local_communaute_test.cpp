// "etat.json" of a community: its smallest and fullest forms read back and
// are written byte for byte; malformed documents give the dialect's texts.

#include "coeur/app/communautes/etat_local_communaute.hpp"

#include <gtest/gtest.h>

#include "coeur/app/commun/tests/outils_codecs.hpp"

namespace orvath::coeur::communautes {
namespace {

std::expected<EtatLocalDeCommunaute, donnees::ErreurJson> lire(std::string_view texte) {
  return lire_etat_local_communaute(essais::octets(texte));
}

std::string recrire(const EtatLocalDeCommunaute& e) {
  auto v = ecrire_etat_communaute(e);
  EXPECT_TRUE(v);
  return v ? essais::texte(*v) : std::string();
}

TEST(EtatLocalCommunaute, PlusPetitDocument) {
  auto e = lire(R"( {"writes":{},"historyReceived":false,"historyAsked":false,"acknowledged":{},)"
                R"("cursors":{},"privateCursor":0,"privates":{},"channels":{},)"
                R"("person":null,"persons":null,"people":null,"gaps":null} )");
  ASSERT_TRUE(e) << e.error().affichage();
  EXPECT_FALSE(e->person);
  EXPECT_FALSE(e->persons);
  EXPECT_FALSE(e->people);
  EXPECT_FALSE(e->gaps);
  EXPECT_EQ(recrire(*e),
            R"({"channels":{},"privates":{},"privateCursor":0,"cursors":{},"acknowledged":{},)"
            R"("historyAsked":false,"historyReceived":false,"writes":{}})");
}

constexpr std::string_view document_complet =
    R"({"channels":{"general":[{"id":"AAEC","author":"3q2+7w==","order":42,"date":1700000000000,)"
    R"("kind":"texte","content":"\/\/8A","signature":"c2ln","epoch":3}],"annonces":[]},)"
    R"("privates":{"conv":[{"id":"AQ==","author":"Ag==","order":-5,"date":1700000000000,)"
    R"("text":"salut \/ toi","quoted":"Aw==","edited":1700000001500,"deleted":false,)"
    R"("media":{"kind":"photo","body":"AAA=","animated":true},)"
    R"("mentions":[{"qui":"everyone","debut":0,"longueur":3},{"qui":"here","debut":1,"longueur":1},)"
    R"({"qui":"role:12","debut":4,"longueur":2},{"qui":"BAUG","debut":7,"longueur":1}],)"
    R"("reactions":["BAUG","👍","Bw==","❤️"],"stale":true,"system":"arrivee","via":"CA==",)"
    R"("integration":{"a":[1,2.5,"x",null,true,-7],"b":{}}},)"
    R"({"id":"Ag==","author":"Ag==","order":6,"date":1700000002000,"text":"","deleted":true}]},)"
    R"("privateCursor":7,"cursors":{"z":3,"a":-1},"acknowledged":{"general":2},)"
    R"("historyAsked":true,"historyReceived":false,"writes":{"k":"AQID"},"person":"cGVyc29u",)"
    R"("persons":{"p":"cQ=="},"people":{"p":{"pseudo":"Zoé","photo":"cGhvdG8="},"q":{"pseudo":"Max"}},)"
    R"("gaps":{"general":[1,2,-1]}})";

TEST(EtatLocalCommunaute, DocumentCompletRelu) {
  auto e = lire(document_complet);
  ASSERT_TRUE(e) << e.error().affichage();
  ASSERT_EQ(e->channels.size(), 2u);
  EXPECT_EQ(e->channels[0].first, "general");
  EXPECT_EQ(e->channels[0].second.at(0).date, 721692800.0);
  EXPECT_EQ(e->channels[1].first, "annonces");
  ASSERT_EQ(e->privates.size(), 1u);
  const MessageCommunaute& m = e->privates[0].second.at(0);
  EXPECT_EQ(m.order, -5);
  EXPECT_EQ(m.text, "salut / toi");
  EXPECT_EQ(m.edited, 721692801.5);
  ASSERT_TRUE(m.media);
  EXPECT_EQ(m.media->kind, GenreDeMedia::Photo);
  EXPECT_EQ(m.media->animated, true);
  ASSERT_TRUE(m.mentions);
  ASSERT_EQ(m.mentions->size(), 4u);
  EXPECT_EQ((*m.mentions)[0].qui, CibleDeMention(MentionDeTous{}));
  EXPECT_EQ((*m.mentions)[1].qui, CibleDeMention(MentionDesPresents{}));
  EXPECT_EQ((*m.mentions)[2].qui, CibleDeMention(MentionDeRole{12}));
  EXPECT_EQ((*m.mentions)[3].qui, CibleDeMention(MentionDeMembre{{4, 5, 6}}));
  ASSERT_TRUE(m.reactions);
  EXPECT_EQ(m.reactions->at(0), (Reaction{{4, 5, 6}, "👍"}));
  EXPECT_EQ(m.reactions->at(1), (Reaction{{7}, "❤️"}));
  EXPECT_EQ(e->private_cursor, 7u);
  EXPECT_EQ(e->cursors, (ParCle<std::uint64_t>{{"z", 3}, {"a", 18446744073709551615u}}));
  EXPECT_TRUE(e->history_asked);
  ASSERT_TRUE(e->people);
  EXPECT_EQ(e->people->at(0).second.photo, essais::octets("photo"));
  EXPECT_FALSE(e->people->at(1).second.photo);
  ASSERT_TRUE(e->gaps);
  EXPECT_EQ(e->gaps->at(0).second, (std::vector<std::uint64_t>{1, 2, 18446744073709551615u}));
  EXPECT_EQ(recrire(*e), document_complet);
}

TEST(EtatLocalCommunaute, PremiereCleRepeteeEtClesInconnues) {
  auto e = lire(
      R"({"channels":{"a":[],"a":[{"bad":1}]},"privates":{},"privateCursor":0,"privateCursor":"x",)"
      R"("cursors":{"k":1,"k":2},"acknowledged":{},"historyAsked":false,"historyReceived":false,)"
      R"("writes":{},"inconnue":[1,{"x":2}],"people":{"p":{"pseudo":"A","photo":null,"age":3}}})");
  ASSERT_TRUE(e) << e.error().affichage();
  EXPECT_EQ(e->channels.size(), 1u);
  EXPECT_TRUE(e->channels[0].second.empty());
  EXPECT_EQ(e->cursors, (ParCle<std::uint64_t>{{"k", 1}}));
  EXPECT_EQ(recrire(*e),
            R"({"channels":{"a":[]},"privates":{},"privateCursor":0,"cursors":{"k":1},)"
            R"("acknowledged":{},"historyAsked":false,"historyReceived":false,"writes":{},)"
            R"("people":{"p":{"pseudo":"A"}}})");
}

TEST(EtatLocalCommunaute, Erreurs) {
  const std::string_view reste =
      R"("privateCursor":0,"cursors":{},"acknowledged":{},"historyAsked":false,"historyReceived":false,"writes":{})";
  const std::string debut = R"({"channels":{},"privates":{},)";
  const std::string valide = debut + std::string(reste);
  // A valid document with one more entry.
  auto plus = [&](std::string_view extra) { return valide + "," + std::string(extra) + "}"; };
  const std::string cas_texte[][2] = {
      {"[]", "un objet attendu, une liste trouvé"},
      {"{}", "missing field `channels`"},
      {R"({"channels":{},"privateCursor":0})", "missing field `privates`"},
      {debut + R"("privateCursor":0,"cursors":{},"acknowledged":{},"historyAsked":1,"historyReceived":false,"writes":{}})",
       "un booléen attendu, un nombre trouvé"},
      {debut + R"("privateCursor":0,"cursors":{},"acknowledged":{},"historyAsked":true,"writes":{}})",
       "missing field `historyReceived`"},
      {plus(R"("people":{"p":{"photo":null}})"), "missing field `pseudo`"},
      {plus(R"("people":{"p":"Zoé"})"), "un objet attendu, un texte trouvé"},
      {plus(R"("gaps":{"g":[1,"2"]})"), "un entier attendu, un texte trouvé"},
      {plus(R"("gaps":[])"), "un objet attendu, une liste trouvé"},
      {plus(R"("persons":{"p":"%%"})"), "base64 invalide : %%"},
      {R"({"channels":{"a":[{"id":"","author":"","order":1,"kind":"k","content":"","signature":""}]}})",
       "missing field `date`"},
      {R"({"channels":{},"privates":[]})", "un objet attendu, une liste trouvé"},
      {R"({"channels":{},"privates":{"c":[{"id":"","author":"","order":1,"date":0,"text":""}]}})",
       "missing field `deleted`"},
      {R"({"channels":{},"privates":{"c":[{"id":"","author":"","order":1,"date":0,"text":"","deleted":false,"reactions":["AA=="]}]}})",
       "dictionnaire à plat : une clé sans valeur"},
      {R"({"channels":{},"privates":{"c":{}}})", "une liste attendu, un objet trouvé"},
  };
  for (const auto& c : cas_texte) {
    auto r = lire(c[0]);
    ASSERT_FALSE(r) << c[0];
    EXPECT_EQ(r.error().message(), c[1]) << c[0];
  }
  auto syntaxe = lire(R"({"channels":)");
  ASSERT_FALSE(syntaxe);
  EXPECT_EQ(syntaxe.error().genre(), donnees::ErreurJson::Genre::Lecture);
  EXPECT_NE(syntaxe.error().message().find("(octet"), std::string::npos) << syntaxe.error().message();
}

}  // namespace
}  // namespace orvath::coeur::communautes
