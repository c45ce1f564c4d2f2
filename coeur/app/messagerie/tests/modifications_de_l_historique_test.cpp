// Edits, deletions, live positions and the merge of records from my other
// devices, on the message history.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "coeur/app/messagerie/modifications_de_l_historique.hpp"

namespace orvath::coeur::messagerie {
namespace {

const Id16 moi{1};
const Id16 autre{2};
const Id16 conversation{0xC0};

Id16 id_de(std::uint8_t n) { return Id16{0xAA, n}; }

MessageStocke message(std::uint8_t n, double date, const Id16& auteur = moi) {
  MessageStocke m;
  m.id = id_de(n);
  m.conversation = conversation;
  m.author = auteur;
  m.text = "texte " + std::to_string(n);
  m.sent_at = date;
  return m;
}

TEST(ModifierMessage, RegleDuDelaiDesLecteursEtDuContenu) {
  struct Cas {
    const char* quoi;
    double ecart;
    void (*preparer)(HistoriqueDesMessages&, MessageStocke&);
    bool accepte;
  };
  const Cas cas[] = {
      {"à 900 s", 900.0, [](HistoriqueDesMessages&, MessageStocke&) {}, true},
      {"à 900,001 s", 900.001, [](HistoriqueDesMessages&, MessageStocke&) {}, false},
      {"lu une milliseconde avant", 10,
       [](HistoriqueDesMessages& h, MessageStocke& m) { h.noter_date_par_personne(conversation, autre, m.sent_at - 0.001, 0); },
       false},
      {"lu bien avant", 10,
       [](HistoriqueDesMessages& h, MessageStocke& m) { h.noter_date_par_personne(conversation, autre, m.sent_at - 1, 0); },
       true},
      {"reçu seulement", 10,
       [](HistoriqueDesMessages& h, MessageStocke& m) { h.noter_remise_par_personne(conversation, autre, m.sent_at, 0); },
       true},
      {"avec photo", 10, [](HistoriqueDesMessages&, MessageStocke& m) { m.photo = Octets{1}; }, false},
      {"avec pièce", 10, [](HistoriqueDesMessages&, MessageStocke& m) { m.file = ReferenceDePiece{}; }, false},
      {"supprimé", 10, [](HistoriqueDesMessages&, MessageStocke& m) { m.deleted = true; }, false},
      {"d'un autre", 10, [](HistoriqueDesMessages&, MessageStocke& m) { m.author = autre; }, false},
  };
  for (const Cas& c : cas) {
    HistoriqueDesMessages h;
    MessageStocke m = message(1, 1000);
    m.mentions = std::vector<Mention>{{communautes::MentionDeTous{}, 0, 9}};
    c.preparer(h, m);
    h.enregistrer_message(m);
    const auto modifie = modifier_message(h, m.id, "nouveau", std::nullopt, 1000 + c.ecart, moi);
    EXPECT_EQ(modifie.has_value(), c.accepte) << c.quoi;
    if (!c.accepte) continue;
    const MessageStocke* stocke = h.trouver_message(m.id);
    EXPECT_EQ(stocke->text, "nouveau");
    EXPECT_FALSE(stocke->mentions) << c.quoi;
    EXPECT_EQ(stocke->edited, 1000 + c.ecart);
    EXPECT_EQ(stocke->sent_at, 1000);
  }
  HistoriqueDesMessages vide;
  EXPECT_FALSE(modifier_message(vide, id_de(9), "x", std::nullopt, 0, moi));
}

TEST(SupprimerMessage, PierreTombaleSansVignetteEtFinDePosition) {
  HistoriqueDesMessages h;
  std::vector<Id16> vignettes;
  h.vignette_retiree = [&](const Id16& id) { vignettes.push_back(id); };
  MessageStocke photo = message(1, 10);
  photo.photo = Octets{0xFF, 0xD8};
  photo.file = ReferenceDePiece{"ab", 1, 2, 3, 4, {}, {}, {}};
  h.enregistrer_message(photo);
  supprimer_message(h, photo.id, 50);
  const MessageStocke* t = h.trouver_message(photo.id);
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->deleted);
  EXPECT_TRUE(t->text.empty());
  EXPECT_FALSE(t->photo || t->file);
  EXPECT_EQ(vignettes, std::vector<Id16>{photo.id});

  // A live position whose planned end already passed ends at that end.
  MessageStocke position = message(2, 10);
  position.location = PartagePosition{30.0, std::nullopt, PointPosition{1, 2, 3, 20}};
  h.enregistrer_message(position);
  supprimer_message(h, position.id, 100);
  EXPECT_EQ(h.trouver_message(position.id)->location->ended, 30.0);
  EXPECT_FALSE(h.trouver_message(position.id)->location->point);
  supprimer_message(h, id_de(99), 100);  // unknown: nothing
  EXPECT_EQ(h.messages.size(), 2u);
}

TEST(PositionEnDirect, PointsArretEtExpiration) {
  HistoriqueDesMessages h;
  MessageStocke m = message(1, 0, autre);
  m.location = PartagePosition{1000.0, std::nullopt, std::nullopt};
  h.enregistrer_message(m);
  const auto point = [](double date) { return PointPosition{48.8, 2.3, 5, date}; };
  noter_point_position(h, m.id, point(221), autre, conversation, 100);  // 121 s ahead
  EXPECT_FALSE(h.trouver_message(m.id)->location->point);
  noter_point_position(h, m.id, point(220), autre, conversation, 100);  // 120 s ahead
  EXPECT_EQ(h.trouver_message(m.id)->location->point->date, 220);
  noter_point_position(h, m.id, point(220), autre, conversation, 100);
  noter_point_position(h, m.id, point(150), autre, conversation, 100);
  EXPECT_EQ(h.trouver_message(m.id)->location->point->date, 220);
  noter_point_position(h, m.id, point(300), moi, conversation, 200);  // not its author
  EXPECT_EQ(h.trouver_message(m.id)->location->point->date, 220);

  EXPECT_TRUE(arreter_partage_position(h, m.id, autre, conversation, 500));
  EXPECT_EQ(h.trouver_message(m.id)->location->ended, 500.0);
  EXPECT_FALSE(h.trouver_message(m.id)->location->point);
  EXPECT_FALSE(arreter_partage_position(h, m.id, autre, conversation, 600));  // already ended

  // Run out by time and showing nothing: false, yet ended at its end.
  MessageStocke expire = message(2, 0, autre);
  expire.location = PartagePosition{100.0, std::nullopt, std::nullopt};
  h.enregistrer_message(expire);
  EXPECT_FALSE(arreter_partage_position(h, expire.id, autre, conversation, 500));
  EXPECT_EQ(h.trouver_message(expire.id)->location->ended, 100.0);

  MessageStocke a_terminer = message(3, 0, autre);
  a_terminer.location = PartagePosition{700.0, std::nullopt, point(650)};
  MessageStocke fini_avec_point = message(4, 0, autre);
  fini_avec_point.location = PartagePosition{std::nullopt, 300.0, point(250)};
  h.enregistrer_message(a_terminer);
  h.enregistrer_message(fini_avec_point);
  EXPECT_EQ(terminer_positions_expirees(h, 800), (std::vector<Id16>{a_terminer.id, fini_avec_point.id}));
  EXPECT_EQ(h.trouver_message(a_terminer.id)->location->ended, 700.0);
  EXPECT_FALSE(h.trouver_message(a_terminer.id)->location->point);
  EXPECT_EQ(h.trouver_message(fini_avec_point.id)->location->ended, 300.0);
  EXPECT_TRUE(terminer_positions_expirees(h, 900).empty());
}

TEST(TexteDeSauvegarde, LigneDuMediaNonGarde) {
  MessageStocke m;
  m.text = "Regarde";
  m.file = ReferenceDePiece{};
  EXPECT_EQ(texte_de_sauvegarde(m), "Regarde\n[Photo non sauvegardée]");
  m.text.clear();
  EXPECT_EQ(texte_de_sauvegarde(m), "[Photo non sauvegardée]");
  m.video = DescriptionVideo{2};
  EXPECT_EQ(texte_de_sauvegarde(m), "[Vidéo non sauvegardée]");
  m.document = DescriptionDocument{"a.pdf", ""};
  EXPECT_EQ(texte_de_sauvegarde(m), "[Document « a.pdf » non sauvegardé]");
  MessageStocke texte;
  texte.text = "seul";
  texte.animated = false;
  EXPECT_EQ(texte_de_sauvegarde(texte), "seul");
}

TEST(FusionnerHistorique, CasDuLot) {
  HistoriqueDesMessages h;
  std::vector<Id16> vignettes;
  h.vignette_retiree = [&](const Id16& id) { vignettes.push_back(id); };
  MessageStocke a = message(1, 10);
  a.edited = 8;
  MessageStocke b = message(2, 20, autre);
  b.photo = Octets{9};
  MessageStocke c = message(3, 30);
  c.deleted = true;
  c.text.clear();
  MessageStocke d = message(4, 40);
  d.text = "[Photo non sauvegardée]";
  d.edited = 45;
  for (const auto& m : {a, b, c, d}) h.enregistrer_message(m);

  EXPECT_EQ(fusionner_historique(h, {a, b, c, d}, true, moi), 0u);

  MessageStocke b_supprime = b;
  vider_contenu(b_supprime);
  MessageStocke c_vivant = message(3, 30);
  MessageStocke d_avec_piece = message(4, 40);
  d_avec_piece.text.clear();
  d_avec_piece.file = ReferenceDePiece{"cd", 1, 10, 1, 1, {}, {}, {}};
  MessageStocke a_ancien = a;
  a_ancien.text = "vieille modification";
  a_ancien.edited = 5;
  EXPECT_EQ(fusionner_historique(h, {b_supprime, c_vivant, d_avec_piece, a_ancien}, true, moi), 2u);
  EXPECT_TRUE(h.trouver_message(b.id)->deleted);
  EXPECT_EQ(vignettes, std::vector<Id16>{b.id});
  EXPECT_TRUE(h.trouver_message(c.id)->deleted);  // never revived
  EXPECT_EQ(h.trouver_message(d.id)->file, d_avec_piece.file);
  EXPECT_EQ(h.trouver_message(a.id)->text, a.text);

  // A newer edit takes the text, the date and the mentions, not the rest.
  MessageStocke d_modifie = *h.trouver_message(d.id);
  d_modifie.text = "légende";
  d_modifie.edited = 60;
  d_modifie.file.reset();
  EXPECT_EQ(fusionner_historique(h, {d_modifie}, true, moi), 1u);
  EXPECT_EQ(h.trouver_message(d.id)->text, "légende");
  EXPECT_EQ(h.trouver_message(d.id)->file, d_avec_piece.file);

  // Unknown ids: imported once, the later record of a repeated id kept; my
  // own new messages count as sent, another's do not.
  MessageStocke e1 = message(5, 50);
  MessageStocke e2 = e1;
  e2.text = "seconde version";
  MessageStocke f = message(6, 60, autre);
  EXPECT_EQ(fusionner_historique(h, {e1, f, e2}, true, moi), 2u);
  EXPECT_EQ(h.trouver_message(e1.id)->text, "seconde version");
  EXPECT_TRUE(h.stored.contains(e1.id));
  EXPECT_FALSE(h.stored.contains(f.id));
  EXPECT_EQ(h.fil(conversation)->size(), 6u);

  // A conversation cleared past a message keeps it out.
  h.retirer_du_fil(conversation, 1000);
  EXPECT_EQ(fusionner_historique(h, {message(7, 999)}, true, moi), 0u);
  EXPECT_FALSE(h.trouver_message(id_de(7)));
}

// Random batches merged in random orders: a message deleted anywhere is
// deleted everywhere in the end and never comes back, and merging a batch
// again once it settled changes nothing.
TEST(FusionnerHistorique, ProprieteLotsAleatoires) {
  std::mt19937 tirage(42);
  for (int essai = 0; essai < 200; ++essai) {
    HistoriqueDesMessages h;
    std::set<Id16> supprimes;
    const auto hasard = [&](int n) { return static_cast<int>(tirage() % static_cast<unsigned>(n)); };
    const auto version = [&](std::uint8_t n) {
      MessageStocke m = message(n, 100.0 + n, hasard(2) ? moi : autre);
      if (hasard(4) == 0) {
        vider_contenu(m);
        supprimes.insert(m.id);
      } else if (hasard(3) == 0) {
        m.text = "modifié " + std::to_string(hasard(5));
        m.edited = 200.0 + hasard(50);
      } else if (hasard(5) == 0) {
        m.file = ReferenceDePiece{"ef", 1, 5, 1, 1, {}, {}, {}};
        m.photo = Octets{1, 2};
      }
      return m;
    };
    for (std::uint8_t n = 0; n < 10; ++n) {
      if (hasard(2)) {
        MessageStocke m = version(n);
        h.enregistrer_message(m);
      }
    }
    std::vector<std::vector<MessageStocke>> lots(4);
    for (auto& lot : lots) {
      for (std::uint8_t n = 0; n < 12; ++n) {
        if (hasard(2)) lot.push_back(version(n));
      }
      std::shuffle(lot.begin(), lot.end(), tirage);
    }
    std::shuffle(lots.begin(), lots.end(), tirage);
    const auto supprimes_de = [](const HistoriqueDesMessages& x) {
      std::set<Id16> ids;
      for (const auto& [id, m] : x.messages) {
        if (m.deleted) ids.insert(id);
      }
      return ids;
    };
    for (const auto& lot : lots) {
      const std::set<Id16> avant = supprimes_de(h);
      fusionner_historique(h, lot, true, moi);
      const std::set<Id16> apres = supprimes_de(h);
      EXPECT_TRUE(std::includes(apres.begin(), apres.end(), avant.begin(), avant.end())) << essai;
    }
    // One more pass lets every batch settle against the others' edits.
    for (const auto& lot : lots) fusionner_historique(h, lot, true, moi);
    for (const auto& lot : lots) {
      const auto messages = h.messages;
      EXPECT_EQ(fusionner_historique(h, lot, true, moi), 0u) << essai;
      EXPECT_EQ(h.messages, messages) << essai;
    }
    for (const Id16& id : supprimes) {
      const MessageStocke* m = h.trouver_message(id);
      ASSERT_TRUE(m) << essai;
      EXPECT_TRUE(m->deleted && m->text.empty() && !m->photo && !m->file) << essai;
    }
    for (const auto& [conversation_id, ids] : h.fils) {
      EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end(), [&](const Id16& x, const Id16& y) {
        return avant_dans_le_fil(*h.trouver_message(x), *h.trouver_message(y));
      }));
    }
  }
}

}  // namespace
}  // namespace orvath::coeur::messagerie
