// The contact list, the confirmation lines and the shared-space index.
#include <gtest/gtest.h>

#include "coeur/app/messagerie/liste_des_contacts.hpp"
#include "coeur/app/messagerie/tests/etat_d_essai.hpp"
#include "protocole/derivations.hpp"

namespace orvath::coeur::messagerie {
namespace {

using namespace essais;

TEST(ListeDesContacts, NomsOrdreEtCodes) {
  EtatDEssai e;
  e.etat.annuaire.contacts.clear();
  e.etat.annuaire.blockedPeople.clear();
  e.etat.annuaire.contacts.push_back(contact_de(blob(10), "éric"));
  e.etat.annuaire.contacts.push_back(contact_de(blob(11), "Zoé"));
  e.etat.annuaire.contacts.push_back(contact_de(blob(12), ""));
  donnees::Contact verifie = contact_de(blob(13), "Vérifié");
  verifie.verified = true;
  verifie.checkCode = "4321";
  e.etat.annuaire.contacts.push_back(verifie);
  donnees::Contact surnomme = contact_de(blob(14), "Nom donné");
  surnomme.nickname = "Surnom";
  surnomme.checkCode = "1234";
  surnomme.myConfirmation = "ajout:1234";
  e.etat.annuaire.contacts.push_back(surnomme);
  const auto liste = liste_des_contacts(e.etat);
  std::vector<std::string> noms;
  for (const auto& c : liste) noms.push_back(c.nom);
  // Lower-cased UTF-8 bytes: "sans nom", "surnom", "vérifié", "zoé" (0x7A)
  // before "éric" (0xC3).
  EXPECT_EQ(noms, (std::vector<std::string>{"Sans nom", "Surnom", "Vérifié", "Zoé", "éric"}));
  EXPECT_FALSE(liste[0].son_nom);
  EXPECT_EQ(liste[1].son_nom, "Nom donné");
  EXPECT_TRUE(liste[1].confirme_ajout);
  EXPECT_EQ(liste[1].code_ajout, "1234");
  EXPECT_FALSE(liste[2].code || liste[2].code_ajout || liste[2].code_en_attente);
  ASSERT_TRUE(liste[3].code);
  EXPECT_EQ(liste[3].code->size(), 12u);
  const auto valeur = valeur_de_l_entree(liste[2]);
  EXPECT_EQ(valeur.membres().front().first, "numero");
  EXPECT_FALSE(valeur.trouver("aConfirmer"));
}

TEST(ListeDesContacts, LigneDeSecuriteSuitLesIdentites) {
  EtatDEssai e;
  donnees::Contact& c = e.etat.annuaire.contacts.front();
  const auto ligne = securite_d_invitation(e.etat, true, c);
  ASSERT_TRUE(ligne);
  EXPECT_EQ(ligne->size(), 9u + 60u);
  c.myConfirmation = *ligne;
  const auto trouve = [&e](const Octets& numero) {
    for (const auto& x : liste_des_contacts(e.etat)) {
      if (x.numero == numero) return x;
    }
    return EntreeContact{};
  };
  EXPECT_TRUE(trouve(e.contact).confirme_securite);
  // Another identity for the contact: the digits change.
  c.identity = blob(40);
  EXPECT_FALSE(trouve(identite_de(blob(40))).confirme_securite);
  EXPECT_FALSE(securite_d_invitation(e.etat, false, c)) << "sans checkCode";
}

TEST(ListeDesContacts, IndexDesEspaces) {
  EtatDEssai e;
  // The test group: the account and one member, so "autre" is that member.
  auto espaces = index_des_espaces(e.etat);
  ASSERT_EQ(espaces.size(), 1u);
  ASSERT_TRUE(espaces[0].autre);
  EXPECT_EQ(espaces[0].auteurs.front(), e.etat.mon_identifiant_auteur());
  EXPECT_EQ(espaces[0].auteurs.size(), 2u);
  // A second other member: no "autre", and no contact gets the space.
  const Octets blob_contact = blob(2);
  e.etat.annuaire.groups[0].signe.state = protocole::encoder_canonique(
      {protocole::ChampCanonique::octets(e.groupe), protocole::ChampCanonique::octets(e.blob_propre),
       protocole::ChampCanonique::octets(e.blob_membre), protocole::ChampCanonique::octets(blob_contact)});
  espaces = index_des_espaces(e.etat);
  EXPECT_FALSE(espaces[0].autre);
  for (const auto& c : liste_des_contacts(e.etat)) EXPECT_FALSE(c.espace);
  e.etat.annuaire.groups[0].left = true;
  EXPECT_TRUE(index_des_espaces(e.etat).empty());
}

}  // namespace
}  // namespace orvath::coeur::messagerie
