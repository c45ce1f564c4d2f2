// The account message record, its annex (mentions and label) and the
// simple bodies the protocol reads.
#include <gtest/gtest.h>

#include "protocole/compte.hpp"

namespace orvath::protocole {
namespace {

MessageDeCompte exemple() {
  MessageDeCompte m;
  m.genre = "texte";
  m.id.assign(16, 1);
  m.destination.assign(32, 2);
  m.creation = 1700000000000;
  m.corps = {'s', 'a', 'l', 'u', 't'};
  return m;
}

TEST(MessageDeCompte, LectureSelonLesRegles) {
  const MessageDeCompte m = exemple();
  EXPECT_EQ(*lire_message_de_compte(ecrire_message_de_compte(m)), m);
  MessageDeCompte avec_annexe = m;
  avec_annexe.annexe = {9};
  avec_annexe.reponse.assign(16, 3);
  EXPECT_EQ(*lire_message_de_compte(ecrire_message_de_compte(avec_annexe)), avec_annexe);

  const auto champs = [&m](std::size_t n, std::size_t taille_reponse) {
    std::vector<ChampCanonique> c = {
        ChampCanonique::texte(m.genre),      ChampCanonique::octets(m.id),
        ChampCanonique::octets(m.destination), ChampCanonique::entier(m.creation),
        ChampCanonique::octets(m.corps)};
    static const Octets reponse(64, 4);
    c.push_back(ChampCanonique::octets(VueOctets(reponse).first(taille_reponse)));
    while (c.size() < n) c.push_back(ChampCanonique::octets({}));
    return encoder_canonique(c);
  };
  struct Cas {
    const char* nom;
    Octets octets;
    bool lu;
  };
  MessageDeCompte groupe = m;
  groupe.destination.assign(16, 5);
  MessageDeCompte destination_20 = m;
  destination_20.destination.assign(20, 5);
  MessageDeCompte genre_invalide = m;
  genre_invalide.genre = "\xC3";
  const Cas cas[] = {
      {"7 champs", champs(7, 0), true},
      {"64 champs", champs(64, 0), true},
      {"65 champs", champs(65, 0), false},
      {"6 champs", [&] { Octets o = champs(7, 0); o.resize(o.size() - 4); return o; }(), false},
      {"réponse de 8 octets", champs(7, 8), false},
      {"destination de groupe", ecrire_message_de_compte(groupe), true},
      {"destination de 20 octets", ecrire_message_de_compte(destination_20), false},
      {"genre non UTF-8", ecrire_message_de_compte(genre_invalide), false},
  };
  for (const Cas& c : cas) EXPECT_EQ(lire_message_de_compte(c.octets).has_value(), c.lu) << c.nom;
  EXPECT_TRUE(lire_message_de_compte(champs(7, 0))->annexe.empty());
}

TEST(MessageDeCompte, AnnexeMentionsEtEtiquette) {
  const std::vector<Mention> mentions = {{Octets(32, 7), 0, 5},
                                         {Octets{'h', 'e', 'r', 'e'}, 6, 4},
                                         {Octets{'r', 'o', 'l', 'e', ':', '1', '2'}, 11, 3}};
  const Octets m = ecrire_mentions(mentions);
  EXPECT_EQ(lire_mentions(m), mentions);
  // Without a label the annex is the mentions as they are.
  EXPECT_EQ(ecrire_annexe(m, ""), m);
  struct Cas {
    std::string etiquette;
    std::string attendue;
  };
  const Cas cas[] = {
      {std::string(64, 'e'), std::string(64, 'e')},
      {std::string(65, 'e'), ""},
      {"é" + std::string(63, 'e'), "é" + std::string(63, 'e')},  // 64 scalars, 65 bytes
  };
  for (const Cas& c : cas) {
    const Annexe a = lire_annexe(ecrire_annexe(m, c.etiquette));
    EXPECT_EQ(a.mentions, m);
    EXPECT_EQ(a.etiquette, c.attendue);
  }
  // A label with no mentions carries four zero bytes and reads back empty.
  const Annexe sans = lire_annexe(ecrire_annexe({}, "tag"));
  EXPECT_TRUE(sans.mentions.empty());
  EXPECT_EQ(sans.etiquette, "tag");
  // An invalid UTF-8 label is dropped, the mentions stay.
  const Octets brut = encoder_canonique(
      {ChampCanonique::octets(VueOctets(m).subspan(4)), ChampCanonique::octets(Octets{0xFF})});
  const Annexe invalide = lire_annexe(brut);
  EXPECT_EQ(invalide.mentions, m);
  EXPECT_TRUE(invalide.etiquette.empty());
}

TEST(MessageDeCompte, MentionsInvalidesSautees) {
  const std::vector<Mention> entrees = {
      {Octets{'r', 'o', 'l', 'e', ':', '0'}, 0, 1},   {Octets{'r', 'o', 'l', 'e', ':', '1', '0', '0', '0', '1'}, 0, 1},
      {Octets{'e', 'v', 'e', 'r', 'y', 'o', 'n', 'e'}, 0, 0}, {Octets(32, 1), 2147483648, 1},
      {Octets(31, 1), 0, 1},  {Octets(32, 1), 0, 121}, {Octets(32, 2), 2147483647, 120},
  };
  const auto lues = lire_mentions(ecrire_mentions(entrees));
  ASSERT_EQ(lues.size(), 1u);
  EXPECT_EQ(lues[0], entrees.back());
  EXPECT_TRUE(lire_mentions(Octets{1, 2, 3}).empty());
}

TEST(MessageDeCompte, CorpsSimples) {
  EXPECT_EQ(*lire_texte_simple(ecrire_texte_simple("en ligne")), "en ligne");
  EXPECT_FALSE(lire_texte_simple(Octets{0, 0, 0, 2, 'a'}));
  EXPECT_FALSE(lire_texte_simple(Octets{0, 0, 0, 1, 0xFF}));
  const auto c = lire_corps_compte(ecrire_corps_compte("etat", Octets{1, 2}));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->valeur, (Octets{1, 2}));
  EXPECT_FALSE(lire_corps_compte(ecrire_corps_compte("autre", Octets{1})));
  const std::array<Identifiant16, 2> ids{Identifiant16{1}, Identifiant16{2}};
  EXPECT_EQ(decoder_liste_identifiants(encoder_liste_octets(ids)),
            std::vector<Identifiant16>(ids.begin(), ids.end()));
  for (std::string_view g : {"groupe", "groupe-depart", "groupe-piece", "groupe-adhesion",
                             "groupe-invitation"}) {
    EXPECT_TRUE(est_message_de_groupe(g)) << g;
  }
  EXPECT_FALSE(est_message_de_groupe("groupe-jeton"));
  EXPECT_FALSE(est_message_de_groupe("Groupe"));
}

}  // namespace
}  // namespace orvath::protocole
