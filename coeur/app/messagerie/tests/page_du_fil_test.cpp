// The thread page: groups by album and author, the page cut and its
// anchor, the gap and run marks, and the delivery states of my messages.
#include <gtest/gtest.h>

#include "coeur/app/messagerie/page_du_fil.hpp"

namespace orvath::coeur::messagerie {
namespace {

constexpr Id16 conv{0xC0};
constexpr Id16 moi{0xA0};
constexpr Id16 elle{0xA1};
constexpr Id16 album{0xAB};

MessageStocke message(std::uint8_t n, double date, Id16 auteur = elle) {
  MessageStocke m;
  m.id = Id16{0x10, n};
  m.conversation = conv;
  m.author = auteur;
  m.sent_at = date;
  return m;
}

MessageStocke photo(std::uint8_t n, double date) {
  MessageStocke m = message(n, date);
  m.album = album;
  m.photo = Octets{n};
  return m;
}

std::vector<std::uint8_t> numeros(const PageDuFil& page) {
  std::vector<std::uint8_t> n;
  for (const auto& g : page.groupes) n.push_back(g.message.id[1]);
  return n;
}

TEST(PageDuFil, CoupeEtMarques) {
  HistoriqueDesMessages h;
  // 1 and 2 from her 100 s apart (one run), 3 from her 200 s later (a new
  // run), 4 from me 1000 s later (a gap), 5 from me.
  for (const auto& [n, date, auteur] : {std::tuple{1, 0.0, elle}, {2, 100.0, elle}, {3, 300.0, elle},
                                        {4, 1300.0, moi}, {5, 1310.0, moi}}) {
    h.enregistrer_message(message(static_cast<std::uint8_t>(n), date, auteur));
  }
  const PageDuFil tout = page_du_fil(h, conv, 40);
  EXPECT_EQ(numeros(tout), (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
  EXPECT_FALSE(tout.plus_ancien);
  EXPECT_TRUE(tout.groupes[0].ecart);
  EXPECT_FALSE(tout.groupes[0].fin_de_serie);
  EXPECT_FALSE(tout.groupes[1].debut_de_serie);
  EXPECT_TRUE(tout.groupes[1].fin_de_serie) << "200 s before the next";
  EXPECT_TRUE(tout.groupes[2].debut_de_serie);
  EXPECT_TRUE(tout.groupes[3].ecart);
  EXPECT_FALSE(tout.groupes[4].ecart);

  const PageDuFil fin = page_du_fil(h, conv, 3);
  EXPECT_EQ(numeros(fin), (std::vector<std::uint8_t>{3, 4, 5}));
  EXPECT_TRUE(fin.plus_ancien);
  EXPECT_TRUE(fin.groupes[0].debut_de_serie) << "computed against message 2";
  EXPECT_FALSE(fin.groupes[0].ecart) << "computed against message 2";

  const PageDuFil avant = page_du_fil(h, conv, 2, Id16{0x10, 4});
  EXPECT_EQ(numeros(avant), (std::vector<std::uint8_t>{2, 3}));
  EXPECT_TRUE(avant.plus_ancien);
  const PageDuFil rien = page_du_fil(h, conv, 2, Id16{0x10, 1});
  EXPECT_TRUE(rien.groupes.empty());
  EXPECT_FALSE(rien.plus_ancien);
  EXPECT_EQ(numeros(page_du_fil(h, conv, 9, Id16{0x77})).size(), 5u) << "an anchor elsewhere keeps the list";
  EXPECT_TRUE(page_du_fil(h, Id16{0xEE}, 9).groupes.empty());
}

TEST(PageDuFil, AlbumsEnGroupes) {
  HistoriqueDesMessages h;
  for (std::uint8_t n = 1; n <= 4; ++n) h.enregistrer_message(photo(n, n));
  h.enregistrer_message(message(5, 100));
  const PageDuFil page = page_du_fil(h, conv, 40);
  ASSERT_EQ(page.groupes.size(), 2u);
  EXPECT_EQ(page.groupes[0].messages_du_groupe.size(), 4u);
  EXPECT_TRUE(page.groupes[1].messages_du_groupe.empty());
  EXPECT_FALSE(page.groupes[1].debut_de_serie) << "same author within 180 s";
  // All photos deleted but the third: it represents the group alone.
  for (std::uint8_t n : {1, 2, 4}) {
    MessageStocke m = photo(n, n);
    vider_contenu(m);
    h.enregistrer_message(m);
  }
  const PageDuFil apres = page_du_fil(h, conv, 40);
  ASSERT_EQ(apres.groupes.size(), 2u) << "a tombstone keeps its album";
  EXPECT_EQ(apres.groupes[0].message.id, (Id16{0x10, 3}));
  EXPECT_TRUE(apres.groupes[0].messages_du_groupe.empty());
}

TEST(PageDuFil, EtatsDeLivraison) {
  HistoriqueDesMessages h;
  MessageStocke m = message(1, 1000, moi);
  h.enregistrer_message(m);
  EXPECT_EQ(etat_de_livraison(h, m, moi, false, 1000), EtatDeLivraison::Envoi);
  EXPECT_EQ(etat_de_livraison(h, m, moi, false, 1000 + 2592001), EtatDeLivraison::Echec);
  EXPECT_EQ(etat_de_livraison(h, m, moi, true, 1000 + 2592001), EtatDeLivraison::Serveur);
  h.noter_remise_par_personne(conv, moi, 2000, 2000);
  EXPECT_EQ(etat_de_livraison(h, m, moi, true, 1000), EtatDeLivraison::Serveur) << "my own receipts do not count";
  h.noter_remise_par_personne(conv, elle, 1000, 1001);
  EXPECT_EQ(etat_de_livraison(h, m, moi, true, 1000), EtatDeLivraison::Recu);
  h.noter_date_par_personne(conv, elle, 999.9995, 1002);
  EXPECT_EQ(etat_de_livraison(h, m, moi, true, 1000), EtatDeLivraison::Lu) << "half a millisecond before counts";
  EXPECT_EQ(lecteurs_du_message(h, m, moi), std::vector<Id16>{elle});
  EXPECT_EQ(mot_de_livraison(EtatDeLivraison::Recu), "recu");
}

}  // namespace
}  // namespace orvath::coeur::messagerie
