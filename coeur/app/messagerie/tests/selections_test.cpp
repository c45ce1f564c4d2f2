// The selections of stored messages: the day of a date, the catch-up
// answer (deleted messages in, unwritable ones out), my messages for
// another device (strictly after the threshold), the download queue, the
// records of a received batch and the entries not handled yet.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "coeur/app/messagerie/selections.hpp"
#include "donnees/foundation_json/ecriture.hpp"

namespace orvath::coeur::messagerie {
namespace {

Id16 id(std::uint8_t n) {
  Id16 i{};
  i[15] = n;
  return i;
}

MessageStocke message(std::uint8_t n, std::uint8_t conversation, std::uint8_t auteur, double date) {
  MessageStocke m;
  m.id = id(n);
  m.conversation = id(conversation);
  m.author = id(auteur);
  m.text = "m" + std::to_string(n);
  m.sent_at = date;
  return m;
}

TEST(Selections, JourDUneDate) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double date;
    std::int64_t jour;
  } cas[] = {
      {0.0, 11323},                                        // 2001-01-01 00:00:00 UTC
      {-0.5, 11322},
      {-1.0, 11322},                                       // one second before midnight
      {86399.999, 11323},
      {nan, 0},
      {1e300, std::numeric_limits<std::int64_t>::max()},
      {-1e300, std::numeric_limits<std::int64_t>::min()},
  };
  for (const auto& c : cas) EXPECT_EQ(jour_de(c.date), c.jour) << c.date;
}

TEST(Selections, RattrapageParConversationEtJour) {
  MessageStocke supprime = message(2, 7, 1, 10.0);
  supprime.deleted = true;
  MessageStocke illisible = message(3, 7, 1, 20.0);
  illisible.edited = std::numeric_limits<double>::infinity();
  const std::vector<MessageStocke> messages = {
      message(1, 7, 1, 5.0), supprime, illisible,
      message(4, 7, 1, -1.0),  // the day before
      message(5, 8, 1, 5.0),   // another conversation
  };
  EXPECT_TRUE(selection_rattrapage(messages, {}).empty());
  const auto choisis = selection_rattrapage(messages, {{id(7), 11323}});
  ASSERT_EQ(choisis.size(), 2u) << "the deleted one in, the one that cannot be written out";
  const auto lu = lire_message_stocke(donnees::Valeur(choisis[1]), donnees::StrategieDate::MillisecondesDepuis1970);
  ASSERT_TRUE(lu);
  EXPECT_EQ(*lu, supprime);
}

TEST(Selections, RenvoiDeMesMessagesApresLeSeuil) {
  TableParId<MessageStocke> messages;
  const auto ajouter = [&](MessageStocke m) { messages.insert_or_assign(m.id, std::move(m)); };
  ajouter(message(1, 7, 1, 100.0));  // at the threshold: no
  ajouter(message(2, 7, 1, 101.0));  // a second later: yes
  ajouter(message(3, 7, 2, 200.0));  // another author: never
  ajouter(message(4, 8, 1, 200.0));  // a conversation without threshold
  MessageStocke supprime = message(5, 7, 1, 300.0);
  supprime.deleted = true;
  ajouter(supprime);
  ajouter(message(6, 9, 1, 0.0));  // threshold NaN: never later

  EXPECT_TRUE(selection_renvoi(messages, id(1), {}).empty());
  TableParId<double> seuils;
  seuils.insert_or_assign(id(7), 100.0);
  seuils.insert_or_assign(id(9), std::numeric_limits<double>::quiet_NaN());
  const auto choisis = selection_renvoi(messages, id(1), seuils);
  ASSERT_EQ(choisis.size(), 1u);
  EXPECT_EQ(choisis[0].id, id(2));
}

TEST(Selections, FileDesTelechargements) {
  const auto avec_piece = [](std::uint8_t n, std::string piece) {
    MessageStocke m = message(n, 7, 2, 1.0);
    m.file = ReferenceDePiece{};
    m.file->id = std::move(piece);
    m.file->key = Octets(32, 1);
    return m;
  };
  TableParId<MessageStocke> messages;
  const auto ajouter = [&](MessageStocke m) { messages.insert_or_assign(m.id, std::move(m)); };
  ajouter(avec_piece(1, "a"));  // taken
  MessageStocke ephemere = avec_piece(2, "b");
  ephemere.ephemeral = MediaEphemere{};
  ajouter(ephemere);
  MessageStocke supprime = avec_piece(3, "c");
  supprime.deleted = true;
  ajouter(supprime);
  MessageStocke sans_cle = avec_piece(4, "d");
  sans_cle.file->key.reset();
  ajouter(sans_cle);
  ajouter(avec_piece(5, ""));
  ajouter(avec_piece(6, "disque"));
  ajouter(avec_piece(7, "abandon"));
  ajouter(message(8, 7, 2, 1.0));  // no file

  const auto choisis = selection_telechargements(messages, {"disque"}, {"abandon"});
  ASSERT_EQ(choisis.size(), 1u);
  EXPECT_EQ(choisis[0].id, id(1));
}

TEST(Selections, EnregistrementsRecusLisibles) {
  const auto octets = [](std::string_view texte) { return Octets(texte.begin(), texte.end()); };
  const auto ecrit = message_stocke_en_valeur(message(1, 7, 2, 5.0), donnees::StrategieDate::MillisecondesDepuis1970);
  ASSERT_TRUE(ecrit);
  const auto texte = donnees::ecrire_valeur_texte(*ecrit);
  ASSERT_TRUE(texte);
  const std::map<std::string, Octets> enregistrements = {
      {"a", octets(*texte)},
      {"b", octets("[1,2]")},
      {"c", octets("{pas du json")},
      {"d", octets(R"({"id":5})")},
      {"e", octets(*texte)},
  };
  const auto lus = lire_enregistrements_recus(enregistrements);
  ASSERT_EQ(lus.size(), 2u);
  EXPECT_EQ(lus[0], message(1, 7, 2, 5.0));
}

TEST(Selections, ElementsPasEncoreTraites) {
  const std::vector<std::string> entrees = {"a", "b", "c", "b"};
  const auto nom = [](const std::string& e) { return e; };
  EXPECT_EQ(selection_nouveaux_elements(std::span<const std::string>(entrees), {}, nom), entrees);
  EXPECT_EQ(selection_nouveaux_elements(std::span<const std::string>(entrees), {"b"}, nom),
            (std::vector<std::string>{"a", "c"}));
}

}  // namespace
}  // namespace orvath::coeur::messagerie
