// Identity digests and derived ids, the conversation's peer, verified
// device lists with their cache, the recipients of a conversation, and the
// sender check, over real signing identities.
#include <gtest/gtest.h>

#include "coeur/app/messagerie/tests/comptes_d_essai.hpp"
#include "coeur/app/messagerie/tests/etat_d_essai.hpp"

namespace orvath::coeur::messagerie {
namespace {

using essais::CompteDEssai;

Octets jeton(std::uint8_t n) { return Octets(32, n); }

class Identites : public ::testing::Test {
 protected:
  Identites() : moi(1), zoe(2), paul(3), etat(moi.blob, Octets(16, 0x11)) {
    etat.annuaire.devices = moi.liste({CompteDEssai::appareil(0x11), CompteDEssai::appareil(0x12)});
    etat.annuaire.selfToken = jeton(0xEE);
    etat.annuaire.contacts.push_back(zoe.contact({CompteDEssai::appareil(0x21), CompteDEssai::appareil(0x22)},
                                                 jeton(0x2A), jeton(0x2B), "Zoé"));
  }
  CompteDEssai moi, zoe, paul;
  EtatMessagerie etat;
};

TEST_F(Identites, IdentifiantsDerives) {
  const IndexDesIdentites index = index_des_identites(etat);
  EXPECT_EQ(identifiant_conversation(index, Octets(16, 7)), (Id16{7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}));
  EXPECT_EQ(identifiant_conversation(index, zoe.empreinte), hachage_etiquete_16("zerval1-conversation", zoe.empreinte));
  EXPECT_EQ(identifiant_auteur(index, moi.empreinte), etat.mon_identifiant_auteur());
  EXPECT_EQ(etat.mon_identifiant_auteur(), hachage_etiquete_16("zerval1-auteur", moi.empreinte));
  // Ids kept from an older account.
  etat.annuaire.legacyUser = Id16{0x42};
  etat.annuaire.contacts[0].legacyConversation = Octets(16, 0x43);
  etat.annuaire.contacts[0].legacyUser = Octets(16, 0x44);
  const IndexDesIdentites ancien = index_des_identites(etat);
  EXPECT_EQ(etat.mon_identifiant_auteur(), Id16{0x42});
  EXPECT_EQ(identifiant_auteur(ancien, moi.empreinte), Id16{0x42});
  EXPECT_EQ(identifiant_conversation(ancien, zoe.empreinte)[0], 0x43);
  EXPECT_EQ(identifiant_auteur(ancien, zoe.empreinte)[0], 0x44);
  EXPECT_FALSE(trouver_contact(etat.annuaire.contacts, Octets(zoe.empreinte.begin(), zoe.empreinte.begin() + 16)));
  EXPECT_EQ(pair_de_conversation(etat, identifiant_conversation(ancien, zoe.empreinte)), zoe.empreinte);
  EXPECT_FALSE(pair_de_conversation(etat, Id16{0x99}));
}

TEST_F(Identites, NomDuContact) {
  const IndexDesIdentites index = index_des_identites(etat);
  Contact& c = etat.annuaire.contacts[0];
  EXPECT_EQ(nom_du_contact(etat, index, c), "Zoé");
  c.nickname = "Zozo";
  EXPECT_EQ(nom_du_contact(etat, index, c), "Zozo");
  etat.noms_par_auteur[identifiant_auteur(index, zoe.empreinte)] = "";
  EXPECT_EQ(nom_du_contact(etat, index, c), "") << "an empty custom name wins";
  Contact sans_nom = paul.contact({}, {}, {}, "");
  EXPECT_EQ(nom_du_contact(etat, index, sans_nom), "Sans nom");
}

TEST_F(Identites, ListesVerifieesEtCache) {
  vider_le_cache_des_listes();
  const ListeDeCles bonne = zoe.liste({CompteDEssai::appareil(0x21)});
  ASSERT_TRUE(appareils_verifies(bonne, zoe.blob));
  EXPECT_EQ(taille_du_cache_des_listes(), 1u);
  EXPECT_TRUE(appareils_verifies(bonne, zoe.blob));
  EXPECT_EQ(taille_du_cache_des_listes(), 1u) << "the second check is served from the cache";
  EXPECT_FALSE(appareils_verifies(bonne, paul.blob)) << "another identity key";
  ListeDeCles courte = bonne;
  courte.classical.pop_back();
  EXPECT_FALSE(appareils_verifies(courte, zoe.blob));
  EXPECT_FALSE(appareils_verifies(bonne, Octets(zoe.blob.begin(), zoe.blob.end() - 1)));
  EXPECT_EQ(taille_du_cache_des_listes(), 4u) << "failures are remembered too";
  // A list signed by Zoé that names Paul.
  protocole::ListeAppareils autre;
  std::copy(paul.empreinte.begin(), paul.empreinte.end(), autre.identite.begin());
  EXPECT_FALSE(appareils_verifies(signer_liste_appareils(*zoe.paire, autre), zoe.blob));
  // A newer list, the same version, a removed device.
  const auto actuelle = appareils_verifies(bonne, zoe.blob);
  EXPECT_FALSE(appareils_du_contact(zoe.liste({CompteDEssai::appareil(0x23)}, 1), actuelle, zoe.blob, {}));
  EXPECT_TRUE(appareils_du_contact(zoe.liste({CompteDEssai::appareil(0x23)}, 2), actuelle, zoe.blob, {}));
  EXPECT_FALSE(appareils_du_contact(zoe.liste({CompteDEssai::appareil(0x23)}, 2), actuelle, zoe.blob,
                                    {Octets(16, 0x23)}));
}

TEST_F(Identites, DestinatairesDUneConversation) {
  const auto peer = destinataires_de_conversation(etat, zoe.empreinte, std::nullopt, false);
  ASSERT_EQ(peer.size(), 2u);
  EXPECT_EQ(peer[0].appareil.id[0], 0x21);
  EXPECT_EQ(peer[0].jeton, jeton(0x2A));
  EXPECT_EQ(peer[0].identite, zoe.empreinte);
  const auto miens = mes_appareils_verifies(etat);
  ASSERT_EQ(miens.size(), 1u) << "never the current device";
  EXPECT_EQ(miens[0].appareil.id[0], 0x12);
  EXPECT_EQ(miens[0].jeton, jeton(0xEE));
  EXPECT_EQ(destinataires_de_conversation(etat, zoe.empreinte, std::nullopt, true).size(), 3u);
  EXPECT_TRUE(destinataires_de_conversation(etat, zoe.empreinte, paul.empreinte, false).empty());
  EXPECT_EQ(destinataires_de_conversation(etat, paul.empreinte, std::nullopt, true).size(), 1u)
      << "an unknown peer gives my devices only";
  EXPECT_TRUE(destinataires_de_conversation(etat, Octets(16, 1), std::nullopt, false).empty());
  etat.annuaire.selfToken.reset();
  EXPECT_TRUE(mes_appareils_verifies(etat).empty());
  // A contact whose list does not verify gives nobody.
  etat.annuaire.contacts[0].devices.quantum[0] ^= 1;
  EXPECT_TRUE(destinataires_de_conversation(etat, zoe.empreinte, std::nullopt, false).empty());
}

TEST_F(Identites, VerificationDeLEnvoyeur) {
  etat.contacts_en_attente.push_back(paul.contact({CompteDEssai::appareil(0x31)}, jeton(0x3A), jeton(0x3B)));
  const auto verifier = verifier_envoyeur(etat);
  EXPECT_TRUE(verifier(moi.empreinte, Octets(16, 0x11))) << "my own current device";
  EXPECT_TRUE(verifier(zoe.empreinte, Octets(16, 0x22)));
  EXPECT_TRUE(verifier(paul.empreinte, Octets(16, 0x31))) << "a pending contact";
  EXPECT_FALSE(verifier(zoe.empreinte, Octets(16, 0x31)));
  const auto expediteur = verifier(zoe.empreinte, Octets(16, 0x21));
  ASSERT_TRUE(expediteur);
  EXPECT_EQ(expediteur->accord, Octets(1600, 0x21));

  EXPECT_EQ(identite_de_l_envoyeur(etat, zoe.empreinte, Octets(16, 0x21))->jeton, jeton(0x2A));
  EXPECT_FALSE(identite_de_l_envoyeur(etat, paul.empreinte, Octets(16, 0x31))) << "pending: no token";
  EXPECT_EQ(identite_de_mon_appareil(etat, Octets(16, 0x12))->jeton, jeton(0xEE));
  etat.annuaire.selfToken.reset();
  EXPECT_FALSE(identite_de_mon_appareil(etat, Octets(16, 0x12)));
  // The snapshot does not follow later changes.
  etat.annuaire.contacts.clear();
  EXPECT_TRUE(verifier(zoe.empreinte, Octets(16, 0x22)));
  EXPECT_EQ(session_pour_appareil(etat, zoe.empreinte, std::nullopt).size(), 0u);
}

TEST_F(Identites, SessionPourAppareil) {
  EXPECT_EQ(session_pour_appareil(etat, zoe.empreinte, std::nullopt).size(), 2u);
  EXPECT_EQ(session_pour_appareil(etat, zoe.empreinte, Octets(16, 0x22)).size(), 1u);
  etat.identites_exclues.insert(zoe.empreinte);
  EXPECT_TRUE(session_pour_appareil(etat, zoe.empreinte, std::nullopt).empty());
}

}  // namespace
}  // namespace orvath::coeur::messagerie
