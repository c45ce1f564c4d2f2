// Names, the blocked test and the person proof; the table of authors'
// names and photos; the small records of the requests; the host's edit and
// send-after-delete tasks.
#include <gtest/gtest.h>

#include "coeur/app/messagerie/avis_de_conversation.hpp"
#include "coeur/app/messagerie/enregistrements_des_requetes.hpp"
#include "coeur/app/messagerie/personne_du_compte.hpp"
#include "coeur/app/messagerie/table_des_auteurs.hpp"
#include "coeur/app/messagerie/tests/contexte_d_essai.hpp"
#include "coeur/app/messagerie/tests/etat_d_essai.hpp"
#include "donnees/foundation_json/base64.hpp"
#include "donnees/foundation_json/ecriture.hpp"
#include "protocole/communaute.hpp"

namespace orvath::coeur::messagerie {
namespace {

TEST(NomComplet, PartiesRogneesEtJointes) {
  const std::pair<CarteDuCompte, const char*> cas[] = {
      {{"  ", "Lemaire", {}, {}}, "Lemaire"},
      {{"Inès", "Lemaire", {}, {}}, "Inès Lemaire"},
      {{" Inès\u00A0", "", {}, {}}, "Inès"},
      {{"", "", {}, {}}, ""},
  };
  for (const auto& [carte, nom] : cas) EXPECT_EQ(nom_complet(carte), nom);
}

TEST(BloqueOuExclu, OctetsEntiersSeulement) {
  IndexDesIdentites index;
  index.bloques.insert(Octets{1, 2, 3});
  index.exclus.insert(Octets{9});
  EXPECT_TRUE(est_bloque_ou_exclu(index, Octets{1, 2, 3}));
  EXPECT_TRUE(est_bloque_ou_exclu(index, Octets{9}));
  EXPECT_FALSE(est_bloque_ou_exclu(index, Octets{1, 2}));
}

class Compte : public essais::ContexteDEssai {};

TEST_F(Compte, PreuveDePersonneUneSeuleFois) {
  const auto personne = protocole::paire_depuis_graine(Octets(32, 7), protocole::libelles_invitation);
  preparer_preuve_de_personne(*c, personne);
  ASSERT_TRUE(c->preuve_de_personne);
  const auto empreinte = protocole::verifier_personne_messagerie(*c->preuve_de_personne, c->etat.identite_propre());
  ASSERT_TRUE(empreinte);
  EXPECT_EQ(*empreinte, personne.empreinte_publique());
  EXPECT_EQ(c->empreinte_de_personne, donnees::encoder_base64(personne.empreinte_publique()));
  c->personne_annoncee = *c->empreinte_de_personne;
  const Octets preuve = *c->preuve_de_personne;
  preparer_preuve_de_personne(*c, protocole::paire_depuis_graine(Octets(32, 8), protocole::libelles_invitation));
  EXPECT_EQ(*c->preuve_de_personne, preuve);
  EXPECT_EQ(c->personne_annoncee, c->empreinte_de_personne);
}

TEST_F(Compte, TachesDeModificationEtDEcritureApresSuppression) {
  charger_file_envoi(*c);
  const Identifiant16 moi = c->etat.mon_identifiant_auteur();
  const MessageStocke m = recu(1, maintenant() - 10, moi);
  EXPECT_TRUE(executer(modifier_message_en_fond(*c, m.id, "corrigé")));
  EXPECT_EQ(c->etat.historique.trouver_message(m.id)->text, "corrigé");
  EXPECT_EQ(executer(modifier_message_en_fond(*c, recu(2, maintenant(), auteur_zoe).id, "x")).error(), "Introuvable.");

  ArgumentsEcriture nouveau;
  nouveau.conversation = conversation;
  nouveau.texte = "remplaçant";
  const auto ecrit = executer(ecrire_apres_suppression(*c, m.id, nouveau));
  ASSERT_TRUE(ecrit && *ecrit);
  EXPECT_TRUE(c->etat.historique.trouver_message(m.id)->deleted);
  EXPECT_EQ(c->etat.historique.trouver_message(**ecrit)->text, "remplaçant");
  EXPECT_EQ(executer(ecrire_apres_suppression(*c, Identifiant16{0x99}, nouveau)).error(), "Introuvable.");
}

TEST(TableDesAuteurs, ContactsPuisMembresPuisNomsDonnes) {
  essais::EtatDEssai e;
  const IndexDesIdentites index = index_des_identites(e.etat);
  const Identifiant16 zoe = identifiant_auteur(index, e.contact);
  const Identifiant16 membre = identifiant_auteur(index, e.membre);
  // The test groups decode with unnamed members: the member keeps "".
  e.etat.noms_par_auteur[membre] = "Surnom";
  e.etat.annuaire.peerPhotos.push_back({e.contact, Octets{5}});
  e.etat.annuaire.peerPhotos.push_back({essais::identite_de(e.blob_propre), Octets{6}});
  const TableDesAuteurs t = construire_table_des_auteurs(e.etat);
  EXPECT_EQ(t.noms.at(zoe), "Zoé");
  EXPECT_EQ(t.noms.at(membre), "Surnom");
  EXPECT_FALSE(t.noms.contains(index.mon_auteur));
  EXPECT_EQ(photo_de_l_auteur(t, zoe), Octets{5});
  EXPECT_FALSE(photo_de_l_auteur(t, index.mon_auteur)) << "my photo is my card's, never a peer photo";
  e.etat.annuaire.card.photo = Octets{7};
  EXPECT_EQ(photo_de_l_auteur(construire_table_des_auteurs(e.etat), index.mon_auteur), Octets{7});
}

TEST(PetitsEnregistrements, GifsPseudoEtAnnonces) {
  EXPECT_EQ(donnees::ecrire_valeur_texte(*ecrire_liste_gif({})).value(), "[]");
  const ResultatGif g{"a1", "Chat", "https://x/p.gif", 10, 20, "https://x/g.gif", false};
  EXPECT_EQ(donnees::ecrire_valeur_texte(*ecrire_liste_gif(std::span(&g, 1))).value(),
            R"([{"id":"a1","titre":"Chat","apercu":"https:\/\/x\/p.gif","largeur":10,"hauteur":20,)"
            R"("gif":"https:\/\/x\/g.gif","favori":false}])");

  const auto octets = [](std::string_view t) { return std::span(reinterpret_cast<const std::uint8_t*>(t.data()), t.size()); };
  EXPECT_EQ(lire_reglage_pseudo(octets(R"({"pseudo":null})")).value(), ReglagePseudo{});
  EXPECT_EQ(lire_reglage_pseudo(octets(R"({"pseudo":"Zo","communautes":true,"x":1})")).value(),
            (ReglagePseudo{"Zo", std::nullopt, true, std::nullopt}));
  EXPECT_EQ(lire_reglage_pseudo(octets(R"({"pseudo":"a","pseudo":"b"})")).error().message(),
            "duplicate field `pseudo`");
  EXPECT_EQ(lire_reglage_pseudo(octets("[]")).error().message(), "un objet attendu, une liste trouvé");

  orvath::essais::DossierTemporaire dossier;
  donnees::Magasin magasin;
  const auto chemin = dossier.chemin() / "profil-annonce.json";
  enregistrer_annonces(magasin, chemin, {{"b", "2"}, {"a", "1"}});
  EXPECT_EQ(essais::lire_fichier(chemin), R"({"a":"1","b":"2"})");
}

}  // namespace
}  // namespace orvath::coeur::messagerie
