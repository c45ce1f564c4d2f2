// The conversation kinds: bodies and their limits, receipts, deletions,
// edits, link previews, profiles, positions, calls and community persons.
#include <gtest/gtest.h>

#include "coeur/app/messagerie/corps_de_conversation.hpp"
#include "coeur/app/messagerie/reception_de_compte.hpp"
#include "coeur/app/messagerie/tests/etat_d_essai.hpp"
#include "protocole/communaute.hpp"
#include "protocole/horloge_murale.hpp"
#include "protocole/signature.hpp"

namespace orvath::coeur::messagerie {
namespace {

using namespace essais;

std::string repete(std::string_view motif, int n) {
  std::string t;
  for (int i = 0; i < n; ++i) t += motif;
  return t;
}

TEST(CorpsDeConversation, LimitesEnGraphemes) {
  // "e" + combining acute: one cluster, two scalars; a family emoji joined
  // by zero-width joiners: one cluster.
  const std::string e_aigu = "e\xCC\x81";
  const std::string famille = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
  EXPECT_EQ(*nombre_de_graphemes(texte(e_aigu + famille + "a")), 3u);
  EXPECT_FALSE(nombre_de_graphemes(Octets{0xC3}));
  struct Cas {
    const char* nom;
    CorpsProfil profil;
    bool lu;
  };
  const Cas cas[] = {
      {"nom de 100 grappes combinées", {repete(e_aigu, 100), "", {}, {}}, true},
      {"nom de 101 grappes", {repete("a", 101), "", {}, {}}, false},
      {"entreprise de 101 grappes", {"x", repete(famille, 101), {}, {}}, false},
      {"photo de 40000 octets", {"x", "", Octets(40000, 1), {}}, true},
      {"photo de 40001 octets", {"x", "", Octets(40001, 1), {}}, false},
      {"thème de 34001 octets", {"x", "", {}, Octets(34001, 1)}, false},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(lire_corps_profil(ecrire_corps_profil(c.profil)).has_value(), c.lu) << c.nom;
  }
  ApercuLien apercu{"https://exemple.fr/a", repete("t", 300), repete("r", 600), repete("s", 100),
                    Octets(24000, 1)};
  EXPECT_TRUE(lire_corps_apercu(ecrire_corps_apercu({}, apercu)));
  apercu.site += "s";
  EXPECT_FALSE(lire_corps_apercu(ecrire_corps_apercu({}, apercu)));
}

TEST(CorpsDeConversation, Points) {
  struct Cas {
    PointBrut point;
    bool lu;
  };
  const Cas cas[] = {
      {{90000000, -180000000, 100000, 1}, true},
      {{90000001, 0, 0, 1}, false},
      {{0, 180000001, 0, 1}, false},
      {{0, 0, 100001, 1}, false},
      {{0, 0, 0, 0}, false},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(lire_point(ecrire_point(c.point)).has_value(), c.lu) << c.point.latitude;
  }
  const auto p = lire_point(ecrire_point({48856600, 2352200, 10, 978307200000}));
  EXPECT_DOUBLE_EQ(p->latitude, 48.8566);
  EXPECT_DOUBLE_EQ(p->date, 0.0);
}

TEST(CorpsDeConversation, HoteEtApercu) {
  EXPECT_EQ(*hote_de_l_url("https://Moi@Exemple.FR.:8443/chemin?q#f"), "exemple.fr");
  EXPECT_FALSE(hote_de_l_url("https:///chemin"));
  const std::string texte = "voir https://exemple.fr/a, puis http://autre.fr.";
  const ApercuLien bon{"https://exemple.fr/a", "", "", "", {}};
  EXPECT_TRUE(valider_apercu_lien(bon, texte));
  EXPECT_TRUE(valider_apercu_lien({"http://autre.fr", "", "", "", {}}, texte));
  EXPECT_FALSE(valider_apercu_lien({"ftp://exemple.fr/a", "", "", "", {}}, "ftp://exemple.fr/a"));
  EXPECT_FALSE(valider_apercu_lien({"https://exemple.fr/b", "", "", "", {}}, texte));
}

class Genres : public ::testing::Test {
 protected:
  // A text from the contact, stored; answers its identifier.
  Identifiant16 texte_du_contact(std::string_view t, std::uint64_t creation = 1'700'000'000'000) {
    const auto env = enveloppe(e.contact, "texte", moi(), texte(t), creation);
    const auto issue = appliquer_message_de_compte(e.etat, env);
    EXPECT_TRUE(std::holds_alternative<Nouveau>(issue));
    return std::get<Nouveau>(issue).id;
  }
  Octets moi() const { return e.etat.identite_propre(); }
  Octets liste(std::initializer_list<Identifiant16> ids) {
    return protocole::encoder_liste_octets(std::vector<Identifiant16>(ids));
  }
  void recevoir(const Octets& s, std::string_view genre, Octets corps,
                std::uint64_t creation = 1'700'000'000'000, Octets annexe = {}) {
    auto env = enveloppe(s, genre, s == moi() ? e.contact : moi(), std::move(corps), creation);
    env.contenu.annexe = std::move(annexe);
    EXPECT_TRUE(std::holds_alternative<Traite>(appliquer_message_de_compte(e.etat, env)))
        << genre;
  }
  Identifiant16 conversation() const { return identifiant_conversation(index_des_identites(e.etat), e.contact); }
  Identifiant16 auteur() const { return identifiant_auteur(index_des_identites(e.etat), e.contact); }
  const MessageStocke* message(const Identifiant16& id) const { return e.etat.historique.trouver_message(id); }

  EtatDEssai e;
};

TEST_F(Genres, AccusesDeLectureEtDeReception) {
  const auto a = texte_du_contact("a", 1'700'000'001'000);
  const auto b = texte_du_contact("b", 1'700'000'002'000);
  // A message of another conversation does not count.
  MessageStocke ailleurs;
  ailleurs.id = {9};
  ailleurs.conversation = {8};
  ailleurs.sent_at = 1e9;
  e.etat.historique.enregistrer_message(ailleurs);
  recevoir(e.contact, "lu", liste({a, b, Identifiant16{9}}));
  const auto& h = e.etat.historique;
  ASSERT_TRUE(h.reads.contains(conversation()));
  EXPECT_DOUBLE_EQ(h.reads.at(conversation()).at(auteur()), protocole::secondes_depuis_2001(1'700'000'002'000));
  recevoir(e.contact, "recu", liste({b}));
  recevoir(e.contact, "recu", liste({a}));  // older: nothing changes
  EXPECT_EQ(h.deliveredLog.at(conversation()).at(auteur()).size(), 1u);
  EXPECT_DOUBLE_EQ(h.delivered.at(conversation()).at(auteur()), protocole::secondes_depuis_2001(1'700'000'002'000));
}

TEST_F(Genres, SuppressionsParLAuteurSeulement) {
  const auto a = texte_du_contact("a");
  const auto b = texte_du_contact("b");
  // By another author (the account itself): nothing.
  recevoir(moi(), "suppression", liste({a}));
  EXPECT_FALSE(message(a)->deleted);
  recevoir(e.contact, "suppression", liste({a, b}));
  EXPECT_TRUE(message(a)->deleted);
  EXPECT_EQ(message(a)->text, "") << "a tombstone keeps no text";
  EXPECT_FALSE(message(b)->deleted);
  for (std::uint16_t i = 0; i < 501; ++i) {
    e.etat.noter_message_supprime(Identifiant16{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8), 0xFF});
  }
  ASSERT_EQ(e.etat.messages_supprimes.size(), 500u);
  EXPECT_EQ(e.etat.messages_supprimes.front()[0], 1);  // the first two went
}

TEST_F(Genres, ModificationEtApercu) {
  const auto a = texte_du_contact("voir https://exemple.fr/a");
  recevoir(e.contact, "apercu-lien",
           ecrire_corps_apercu(a, {"ftp://exemple.fr/a", "t", "", "", {}}));
  EXPECT_FALSE(message(a)->link);
  recevoir(e.contact, "apercu-lien",
           ecrire_corps_apercu(a, {"https://exemple.fr/a", "titre", "", "", {}}));
  ASSERT_TRUE(message(a)->link);
  EXPECT_EQ(message(a)->link->title, "titre");
  recevoir(e.contact, "modification", ecrire_corps_identifiant_et_texte(a, "corrigé"),
           1'700'000'009'000);
  const MessageStocke* m = message(a);
  EXPECT_EQ(m->text, "corrigé");
  EXPECT_DOUBLE_EQ(*m->edited, protocole::secondes_depuis_2001(1'700'000'009'000));
  // From the account itself: not the author, nothing changes.
  recevoir(moi(), "modification", ecrire_corps_identifiant_et_texte(a, "autre"));
  EXPECT_EQ(message(a)->text, "corrigé");
}

TEST_F(Genres, ProfilEtTheme) {
  const Octets cle = e.contact;
  definir_paire(e.etat.annuaire.peerPhotos, cle, Octets{1});
  definir_paire(e.etat.annuaire.peerThemes, cle, Octets{2});
  recevoir(e.contact, "profil", ecrire_corps_profil({repete("a", 101), "", {}, {}}));
  EXPECT_TRUE(valeur_de_paire(e.etat.annuaire.peerThemes, cle)) << "corps illisible : rien ne change";
  recevoir(e.contact, "profil", ecrire_corps_profil({"Zoé Martin", "", {}, {}}));
  EXPECT_FALSE(valeur_de_paire(e.etat.annuaire.peerThemes, cle));
  EXPECT_EQ(*valeur_de_paire(e.etat.annuaire.peerPhotos, cle), Octets{1});
  EXPECT_EQ(trouver_contact(e.etat.annuaire.contacts, cle)->name, "Zoé Martin");
  EXPECT_EQ(e.synchro.changements, 1);
}

TEST_F(Genres, PartageDePosition) {
  auto env = enveloppe(e.contact, "position", moi(), {}, 1'700'000'000'000);
  Identifiant16 id{};
  std::copy(env.contenu.id.begin(), env.contenu.id.end(), id.begin());
  env.contenu.corps = ecrire_corps_position("debut", id, 1'700'000'600'000, {});
  ASSERT_TRUE(std::holds_alternative<Nouveau>(appliquer_message_de_compte(e.etat, env)));
  recevoir(e.contact, "position-point",
           protocole::encoder_canonique({protocole::ChampCanonique::octets(id),
                                         protocole::ChampCanonique::octets(
                                             ecrire_point({1, 2, 3, 1'700'000'100'000}))}));
  ASSERT_TRUE(message(id)->location->point);
  EXPECT_DOUBLE_EQ(message(id)->location->point->latitude, 0.000001);
  recevoir(e.contact, "position", ecrire_corps_position("fin", id, 0, {}), 1'700'000'300'000);
  EXPECT_DOUBLE_EQ(*message(id)->location->ended, protocole::secondes_depuis_2001(1'700'000'300'000));
}

TEST_F(Genres, SignauxDAppelPlafonnes) {
  int reveils = 0;
  e.etat.signaux_d_appel.brancher_reveil([&reveils] { ++reveils; });
  for (int i = 0; i < 257; ++i) recevoir(e.contact, "appel-offre", {});
  EXPECT_EQ(e.etat.signaux_d_appel.taille(), 256u);
  EXPECT_EQ(reveils, 257);
}

TEST_F(Genres, PersonneDeCommunaute) {
  const auto personne = protocole::paire_depuis_graine(Octets(64, 3), protocole::libelles_communaute);
  const Octets attestation = protocole::attester_personne_messagerie(personne, e.contact);
  recevoir(e.contact, "communaute-personne", attestation);
  const auto* c = trouver_contact(e.etat.annuaire.contacts, e.contact);
  ASSERT_TRUE(c->communityPerson);
  // The same person for another contact: nothing changes.
  e.accepter_en_attente();
  const Octets autre = protocole::attester_personne_messagerie(personne, e.en_attente);
  recevoir(e.en_attente, "communaute-personne", autre);
  EXPECT_FALSE(trouver_contact(e.etat.annuaire.contacts, e.en_attente)->communityPerson);
  // An attestation for another identity does not verify for this sender.
  EtatDEssai f;
  const auto env = enveloppe(f.contact, "communaute-personne", f.etat.identite_propre(), autre);
  appliquer_message_de_compte(f.etat, env);
  EXPECT_FALSE(trouver_contact(f.etat.annuaire.contacts, f.contact)->communityPerson);
}

TEST_F(Genres, CorpsNonLusNeStockentRien) {
  struct Cas {
    const char* genre;
    Octets corps;
  };
  const Cas cas[] = {
      {"texte", Octets{0xFF}},
      {"photo", Octets{1, 2}},
      {"ephemere", protocole::encoder_canonique({protocole::ChampCanonique::octets({})})},
  };
  for (const Cas& c : cas) {
    const auto env = enveloppe(e.contact, c.genre, moi(), c.corps);
    EXPECT_TRUE(std::holds_alternative<Traite>(appliquer_message_de_compte(e.etat, env)))
        << c.genre;
  }
  EXPECT_TRUE(e.etat.historique.messages.empty());
}

}  // namespace
}  // namespace orvath::coeur::messagerie
