// The message history: storing and the clearing rule, display order, side
// copies, tombstones and their thumbnails, values that are not finite,
// receipts and their logs, unread counts, reactions and single emoji.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "coeur/app/messagerie/historique.hpp"

namespace orvath::coeur::messagerie {
namespace {

constexpr Id16 conv{0xC0};
constexpr Id16 autre_conv{0xC1};
constexpr Id16 moi{0xA0};
constexpr Id16 elle{0xA1};

MessageStocke message(std::uint8_t n, double date, Id16 conversation = conv, Id16 auteur = elle) {
  MessageStocke m;
  m.id = Id16{0x10, n};
  m.conversation = conversation;
  m.author = auteur;
  m.text = "m" + std::to_string(n);
  m.sent_at = date;
  return m;
}

Id16 id(std::uint8_t n) { return Id16{0x10, n}; }

std::vector<Id16> ordre(const HistoriqueDesMessages& h, const Id16& c = conv) {
  const auto* f = h.fil(c);
  return f ? *f : std::vector<Id16>{};
}

TEST(Historique, RegleDEffacement) {
  struct Cas {
    const char* nom;
    double date;
    std::optional<double> attendue;  // none: not stored
  };
  const double t = 1000;
  const Cas cas[] = {
      {"300 s avant", t - 300, std::nullopt},
      {"299,9 s avant", t - 299.9, t + 0.001},
      {"à la date même", t, t + 0.001},
      {"après", t + 5, t + 5},
  };
  for (const Cas& c : cas) {
    HistoriqueDesMessages h;
    h.noter_date(h.cleared, conv, t);
    h.enregistrer_message(message(1, c.date));
    const MessageStocke* m = h.trouver_message(id(1));
    ASSERT_EQ(m != nullptr, c.attendue.has_value()) << c.nom;
    if (m) {
      EXPECT_DOUBLE_EQ(m->sent_at, *c.attendue) << c.nom;
    }
  }
}

TEST(Historique, OrdreDAffichageEtDeplacement) {
  HistoriqueDesMessages h;
  h.enregistrer_message(message(3, 20));
  h.enregistrer_message(message(2, 10));
  h.enregistrer_message(message(1, 10));  // same date: id bytes decide
  EXPECT_EQ(ordre(h), (std::vector<Id16>{id(1), id(2), id(3)}));
  // Stored again in another conversation: it moves.
  h.enregistrer_message(message(2, 10, autre_conv));
  EXPECT_EQ(ordre(h), (std::vector<Id16>{id(1), id(3)}));
  EXPECT_EQ(ordre(h, autre_conv), (std::vector<Id16>{id(2)}));
  // Stored again with a later date: it moves within its conversation.
  h.enregistrer_message(message(1, 30));
  EXPECT_EQ(ordre(h), (std::vector<Id16>{id(3), id(1)}));
  h.reconstruire_les_fils();
  EXPECT_EQ(ordre(h), (std::vector<Id16>{id(3), id(1)}));
  EXPECT_EQ(h.messages_de_conversation(conv).size(), 2u);
}

TEST(Historique, DernierMessageSansRepli) {
  HistoriqueDesMessages h;
  h.enregistrer_message(message(1, 10));
  h.enregistrer_message(message(2, 20));
  EXPECT_EQ(h.dernier_message(conv)->id, id(2));
  h.messages.erase(id(2));  // its record is gone, the order still lists it
  EXPECT_FALSE(h.dernier_message(conv)) << "earlier messages are not tried";
  EXPECT_EQ(h.messages_de_conversation(conv).size(), 1u);
}

TEST(Historique, CopiesAnnexes) {
  for (const bool plus_recente : {true, false}) {
    HistoriqueDesMessages h;
    MessageStocke annexe = message(1, 10);
    annexe.text = "annexe";
    annexe.edited = plus_recente ? 50.0 : 40.0;
    h.messages_annexes.emplace(annexe.id, annexe);
    MessageStocke m = message(1, 10);
    m.edited = 40;
    h.enregistrer_message(m);
    EXPECT_EQ(h.trouver_message(id(1))->text, plus_recente ? "annexe" : "m1");
    EXPECT_EQ(h.messages_annexes.contains(id(1)), plus_recente);
  }
}

TEST(Historique, EffacementDUneConversation) {
  HistoriqueDesMessages h;
  std::vector<Id16> vignettes;
  h.vignette_retiree = [&](const Id16& i) { vignettes.push_back(i); };
  MessageStocke photo = message(1, 10);
  photo.photo = Octets{1, 2};
  h.enregistrer_message(photo);
  h.enregistrer_message(message(2, 100));
  h.noter_date_message(id(1), 11);
  h.reagir("👍", id(1), moi);
  h.noter_date_par_personne(conv, elle, 10, 12);
  const auto retires = h.retirer_du_fil(conv, 50);
  ASSERT_EQ(retires.size(), 1u);
  EXPECT_EQ(retires[0].id, id(1));
  EXPECT_EQ(vignettes, std::vector<Id16>{id(1)}) << "the cleared message's thumbnail goes";
  EXPECT_FALSE(h.stored.contains(id(1)));
  EXPECT_FALSE(h.reactions.contains(id(1)));
  EXPECT_TRUE(h.reads.contains(conv)) << "receipts stay";
  EXPECT_EQ(ordre(h), std::vector<Id16>{id(2)});
  EXPECT_TRUE(h.retirer_du_fil(conv, 50).empty()) << "same date";
  EXPECT_TRUE(h.retirer_du_fil(conv, 40).empty()) << "earlier date";
  EXPECT_DOUBLE_EQ(h.cleared.at(conv), 50);
}

TEST(Historique, PierreTombale) {
  HistoriqueDesMessages h;
  std::vector<Id16> vignettes;
  h.vignette_retiree = [&](const Id16& i) { vignettes.push_back(i); };
  MessageStocke m = message(1, 10);
  m.photo = Octets{9};
  m.album = Id16{0xAB};
  m.reply_to = Id16{0xEF};
  h.enregistrer_message(m);
  h.enregistrer_message(message(2, 20));
  vider_contenu(m);
  h.enregistrer_message(m);
  const MessageStocke* t = h.trouver_message(id(1));
  EXPECT_TRUE(t->deleted);
  EXPECT_EQ(t->text, "");
  EXPECT_FALSE(t->photo);
  EXPECT_EQ(t->album, m.album);
  EXPECT_EQ(t->reply_to, m.reply_to);
  EXPECT_DOUBLE_EQ(t->sent_at, 10);
  EXPECT_EQ(ordre(h), (std::vector<Id16>{id(1), id(2)})) << "keeps its place";
  EXPECT_EQ(vignettes, std::vector<Id16>{id(1)});
}

TEST(Historique, ValeursNonFiniesRemplaceesAvecUneLigne) {
  HistoriqueDesMessages h;
  std::vector<std::string> journal;
  h.journal = [&](std::string l) { journal.push_back(std::move(l)); };
  MessageStocke m = message(1, std::numeric_limits<double>::quiet_NaN());
  m.video = DescriptionVideo{std::numeric_limits<double>::infinity()};
  m.location = PartagePosition{std::nullopt, std::nullopt, PointPosition{NAN, 2, 3, 4}};
  h.enregistrer_message(m);
  const MessageStocke* lu = h.trouver_message(id(1));
  EXPECT_DOUBLE_EQ(lu->sent_at, 0);
  EXPECT_DOUBLE_EQ(lu->video->duration, 0);
  EXPECT_DOUBLE_EQ(lu->location->point->latitude, 0);
  EXPECT_EQ(journal.size(), 3u);
  h.noter_date_par_personne(conv, elle, NAN, 1);
  h.noter_date_message(id(1), INFINITY);
  EXPECT_TRUE(std::isfinite(h.reads.at(conv).at(elle)));
  EXPECT_TRUE(std::isfinite(h.stored.at(id(1))));
}

TEST(Historique, DateDeDepotArrondieEtPremiereGardee) {
  HistoriqueDesMessages h;
  h.noter_date_message(id(1), 100.00049);
  h.noter_date_message(id(1), 200);
  EXPECT_DOUBLE_EQ(h.stored.at(id(1)), au_millieme(100.00049));
  EXPECT_DOUBLE_EQ(au_millieme(100.00049), au_millieme(100.0));
}

TEST(Accuses, DatesEtJournaux) {
  HistoriqueDesMessages h;
  h.noter_date_par_personne(conv, elle, 100, 101);
  h.noter_date_par_personne(conv, elle, 100, 150);  // equal: nothing
  h.noter_date_par_personne(conv, elle, 90, 160);   // earlier: nothing
  EXPECT_EQ(h.readLog.at(conv).at(elle).size(), 1u);
  JournalDeRecus journal;
  ajouter_au_journal_de_recus(journal, 1.0001, 2.0002);
  ajouter_au_journal_de_recus(journal, 1.0003, 2.0004);  // same milliseconds
  EXPECT_EQ(journal.size(), 1u);
  for (int i = 0; i < 201; ++i) ajouter_au_journal_de_recus(journal, 10 + i, 0);
  ASSERT_EQ(journal.size(), 200u);
  EXPECT_DOUBLE_EQ(journal.front().first, 11) << "the smallest upTo went first";
}

TEST(Accuses, NoterLecture) {
  HistoriqueDesMessages h;
  h.enregistrer_message(message(1, 100));
  h.enregistrer_message(message(2, 500, autre_conv));
  EXPECT_TRUE(h.noter_lecture(conv, moi, {id(1), id(2)}, 50, 1000));
  EXPECT_DOUBLE_EQ(h.reads.at(conv).at(moi), 100) << "the other conversation's message does not count";
  EXPECT_FALSE(h.noter_lecture(conv, moi, {}, 100.0004, 1000)) << "same millisecond";
  EXPECT_TRUE(h.noter_lecture(conv, moi, {}, 100.002, 1000));
  EXPECT_FALSE(h.noter_lecture(conv, moi, {}, passe_lointain, 1000));
}

TEST(Accuses, NonLus) {
  HistoriqueDesMessages h;
  h.enregistrer_message(message(1, 10));
  h.enregistrer_message(message(2, 20, conv, moi));
  MessageStocke tombe = message(3, 30);
  tombe.deleted = true;
  h.enregistrer_message(tombe);
  h.enregistrer_message(message(4, 40));
  EXPECT_EQ(h.nombre_non_lus(conv, moi), 2u) << "neither mine nor tombstones";
  EXPECT_EQ(h.messages_non_lus(conv, moi).size(), 3u) << "tombstones included";
  h.noter_date_par_personne(conv, moi, 30, 31);
  EXPECT_EQ(h.nombre_non_lus(conv, moi), 1u);
  h.noter_date_par_personne(conv, moi, 25, 31);  // earlier: kept at 30
  EXPECT_EQ(h.messages_non_lus(conv, moi), (std::vector<std::pair<Id16, double>>{{id(4), 40}}));
  EXPECT_EQ(h.nombre_non_lus(autre_conv, moi), 0u);
}

TEST(Reactions, EmojiSeulEtBascule) {
  struct Cas {
    const char* texte;
    bool seul;
  };
  const Cas cas[] = {
      {"👍", true},
      {"👍👍", false},
      {"👩‍👧", true},
      {"a", false},
      {"☺", false},
      {"☺️", true},
      {"🇫🇷", true},
      {"", false},
      {"1️⃣", true},
  };
  for (const Cas& c : cas) EXPECT_EQ(est_emoji_seul(c.texte), c.seul) << c.texte;
  EXPECT_FALSE(est_emoji_seul(std::string(17, 'a')));

  HistoriqueDesMessages h;
  h.reagir("👍", id(1), moi);
  EXPECT_EQ(h.reactions_du_message(id(1)).at(moi), "👍");
  h.reagir("👍", id(1), moi);
  EXPECT_FALSE(h.reactions_du_message(id(1)).contains(moi)) << "the same emoji again removes it";
  h.reagir("👍", id(1), moi);
  h.reagir("🎉", id(1), moi);
  EXPECT_EQ(h.reactions_du_message(id(1)).at(moi), "🎉");
  h.appliquer_reaction(std::string("x"), id(1), elle);
  EXPECT_FALSE(h.reactions_du_message(id(1)).contains(elle));
  h.appliquer_reaction(std::string("❤️"), id(1), elle);
  h.appliquer_reaction(std::nullopt, id(1), elle);
  EXPECT_FALSE(h.reactions_du_message(id(1)).contains(elle));
}

}  // namespace
}  // namespace orvath::coeur::messagerie
