// The stored room record and its list reader, in the documents' date
// strategy of milliseconds since 1970.

#include "coeur/app/communautes/message_scelle.hpp"

#include <gtest/gtest.h>

#include "coeur/app/commun/tests/outils_codecs.hpp"

namespace orvath::coeur::communautes {
namespace {

using donnees::StrategieDate;
using essais::json;
constexpr auto ms = StrategieDate::MillisecondesDepuis1970;

std::expected<std::vector<MessageScelle>, donnees::ErreurJson> lire(std::string_view texte) {
  return lire_liste_messages_scelles(json(texte), ms);
}

TEST(MessageScelle, SeRelitEtSeRecritOctetPourOctet) {
  const std::string_view fichier =
      R"([{"id":"AAEC","author":"3q2+7w==","order":42,"date":1700000000000,"kind":"texte",)"
      R"("target":"BAU=","content":"\/\/8A","signature":"c2ln","epoch":3,"outsider":false},)"
      R"({"id":"AQ==","author":"Ag==","order":-1,"date":1700000000500,"kind":"reaction",)"
      R"("content":"","signature":""}])";
  auto lus = lire(fichier);
  ASSERT_TRUE(lus) << lus.error().affichage();
  ASSERT_EQ(lus->size(), 2u);
  const MessageScelle& m = (*lus)[0];
  EXPECT_EQ(m.id, (Octets{0, 1, 2}));
  EXPECT_EQ(m.order, 42u);
  EXPECT_EQ(m.date, 721692800.0);
  EXPECT_EQ(m.kind, "texte");
  EXPECT_EQ(m.target, (Octets{4, 5}));
  EXPECT_EQ(m.content, (Octets{0xFF, 0xFF, 0}));
  EXPECT_EQ(m.epoch, 3u);
  EXPECT_EQ(m.outsider, false);
  const MessageScelle& n = (*lus)[1];
  EXPECT_EQ(n.order, 18446744073709551615u);  // the bit pattern of -1
  EXPECT_EQ(n.date, 721692800.5);
  EXPECT_FALSE(n.target);
  EXPECT_FALSE(n.epoch);
  EXPECT_FALSE(n.outsider);
  auto ecrit = ecrire_liste_messages_scelles(ms, *lus);
  ASSERT_TRUE(ecrit);
  EXPECT_EQ(essais::texte(*ecrit), fichier);
}

TEST(MessageScelle, CleInconnueNulEtCleRepetee) {
  auto lus = lire(
      R"([{"extra":{"x":[1]},"signature":"","content":"","kind":"k","date":0,"order":1,"order":2,)"
      R"("author":"","id":"","target":null,"epoch":null,"outsider":null}])");
  ASSERT_TRUE(lus) << lus.error().affichage();
  EXPECT_EQ((*lus)[0].order, 1u);
  EXPECT_FALSE((*lus)[0].target);
  EXPECT_FALSE((*lus)[0].epoch);
  EXPECT_FALSE((*lus)[0].outsider);
  EXPECT_EQ((*lus)[0].date, -978307200.0);
  EXPECT_EQ(essais::texte(*ecrire_liste_messages_scelles(ms, *lus)),
            R"([{"id":"","author":"","order":1,"date":0,"kind":"k","content":"","signature":""}])");
}

TEST(MessageScelle, Erreurs) {
  struct Cas {
    std::string_view texte;
    std::string_view erreur;
  };
  const Cas cas[] = {
      {R"({})", "une liste attendu, un objet trouvé"},
      {R"(["x"])", "un objet attendu, un texte trouvé"},
      {R"([{"id":"","author":"","date":0,"kind":"k","content":"","signature":""}])",
       "missing field `order`"},
      {R"([{"order":1,"date":0,"kind":"k","content":"","signature":""}])", "missing field `id`"},
      {R"([{"id":"","author":"","order":1,"date":0,"kind":"k","content":""}])",
       "missing field `signature`"},
      {R"([{"id":"","author":"","order":1,"date":0,"kind":"k","content":"","signature":"","outsider":"oui"}])",
       "un booléen attendu, un texte trouvé"},
      {R"([{"id":"","author":"","order":9223372036854775808,"date":0,"kind":"k","content":"","signature":""}])",
       "NonSigne(9223372036854775808) n'est pas un entier"},
      {R"([{"id":"","author":"","order":1.5,"date":0,"kind":"k","content":"","signature":""}])",
       "Reel(1.5) n'est pas un entier"},
      {R"([{"id":"","author":"","order":1,"date":"hier","kind":"k","content":"","signature":""}])",
       "une date : un nombre attendu"},
      {R"([{"id":"","author":"","order":1,"date":0,"kind":7,"content":"","signature":""}])",
       "un texte attendu, un nombre trouvé"},
      {R"([{"id":"","author":"","order":1,"date":0,"kind":"k","content":"","signature":"","epoch":"1"}])",
       "un entier attendu, un texte trouvé"},
      {R"([{"id":"","author":"","order":1,"date":0,"kind":"k","content":"","signature":""},)"
       R"({"id":"","author":"","order":1,"date":0,"kind":"k","content":"","signature":"","target":"!"}])",
       "base64 invalide : !"},
  };
  for (const auto& c : cas) {
    auto r = lire(c.texte);
    ASSERT_FALSE(r) << c.texte;
    EXPECT_EQ(r.error().message(), c.erreur) << c.texte;
  }
}

TEST(MessageScelle, DateNonFinieRefuseeALEcriture) {
  MessageScelle m;
  m.date = std::numeric_limits<double>::infinity();
  auto r = ecrire_liste_messages_scelles(ms, std::span(&m, 1));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().affichage(), "nombre invalide (NaN ou infini)");
}

}  // namespace
}  // namespace orvath::coeur::communautes
