// The reception rules of account messages: who may send what where, what
// is applied, held back or ignored.
#include <gtest/gtest.h>

#include "coeur/app/messagerie/reception_de_compte.hpp"
#include "coeur/app/messagerie/tests/etat_d_essai.hpp"
#include "protocole/piece.hpp"

namespace orvath::coeur::messagerie {
namespace {

using namespace essais;

TEST(ReceptionDeCompte, TableDesRegles) {
  enum Qui { Moi, Contact, EnAttente, Inconnu, Bloque, MembreDuGroupe };
  enum Ou { VersMoi, VersAutre, GroupeConnu, GroupeInconnu };
  struct Cas {
    const char* nom;
    Qui qui;
    const char* genre;
    Ou ou;
    Octets corps;
    std::size_t issue;  // index of IssueDeReception: 0 Nouveau, 1 Traite, 2 Differe
    std::size_t elements;  // follow-up items appended
    int groupes_traites;   // calls to the group handler
  };
  const Octets descripteur = [] {
    protocole::DescripteurPiece p{};
    p.taille = 10;
    p.morceaux = 1;
    return protocole::ecrire_corps_compte("piece", protocole::ecrire_descripteur_piece(p));
  }();
  const Cas cas[] = {
      {"texte d'un contact en attente", EnAttente, "texte", VersMoi, texte("a"), 2, 0, 0},
      {"vérification d'un contact en attente", EnAttente, "verification", VersMoi, {}, 1, 1, 0},
      {"texte d'un contact", Contact, "texte", VersMoi, texte("a"), 0, 2, 0},
      {"texte d'un inconnu", Inconnu, "texte", VersMoi, texte("a"), 1, 0, 0},
      {"texte d'un contact bloqué", Bloque, "texte", VersMoi, texte("a"), 1, 0, 0},
      {"texte d'un contact vers un autre", Contact, "texte", VersAutre, texte("a"), 1, 0, 0},
      {"compte de moi vers moi", Moi, "compte", VersMoi, descripteur, 1, 1, 0},
      {"compte de moi vers un autre", Moi, "compte", VersAutre, descripteur, 1, 0, 0},
      {"compte d'un contact", Contact, "compte", VersMoi, descripteur, 1, 0, 0},
      {"jeton de groupe de 31 octets", Contact, "groupe-jeton", VersMoi, Octets(31, 1), 1, 0, 0},
      {"jeton de groupe d'un contact", Contact, "groupe-jeton", VersMoi, Octets(32, 1), 1, 1, 0},
      {"jeton de groupe de moi", Moi, "groupe-jeton", VersMoi, Octets(32, 1), 1, 0, 0},
      {"jeton de groupe d'un inconnu", Inconnu, "groupe-jeton", VersMoi, Octets(32, 1), 1, 0, 0},
      {"jeton de groupe d'un bloqué", Bloque, "groupe-jeton", VersMoi, Octets(32, 1), 1, 0, 0},
      {"jeton de groupe d'un membre", MembreDuGroupe, "groupe-jeton", VersMoi, Octets(32, 1), 1, 1, 0},
      {"invitation à un groupe inconnu", Inconnu, "groupe-invitation", GroupeInconnu, {}, 1, 0, 1},
      {"invitation vers une identité", Contact, "groupe-invitation", VersMoi, {}, 1, 0, 0},
      {"texte pour un groupe inconnu", Contact, "texte", GroupeInconnu, texte("a"), 2, 0, 0},
      {"texte d'un membre du groupe", MembreDuGroupe, "texte", GroupeConnu, texte("a"), 0, 2, 0},
      {"texte d'un non-membre au groupe", Contact, "texte", GroupeConnu, texte("a"), 2, 0, 0},
      {"données d'un bloqué pour un groupe", Bloque, "donnees", GroupeInconnu, {}, 1, 0, 0},
      {"données pour un groupe inconnu", Inconnu, "donnees", GroupeInconnu, {}, 2, 0, 0},
      {"données d'un membre", MembreDuGroupe, "donnees", GroupeConnu, {}, 1, 1, 0},
      {"direct de moi", Moi, "direct", VersMoi, {}, 1, 1, 0},
      {"direct d'un contact", Contact, "direct", VersMoi, {}, 1, 0, 0},
      {"story d'un inconnu", Inconnu, "story", VersMoi, {}, 1, 1, 0},
      {"session perdue d'un bloqué", Bloque, "session-perdue", VersMoi, {}, 1, 0, 0},
      {"session perdue d'un inconnu", Inconnu, "session-perdue", VersMoi, {}, 1, 1, 0},
      {"historique de moi", Moi, "historique", VersMoi, {}, 1, 1, 0},
      {"historique d'un contact", Contact, "historique", VersMoi, {}, 1, 0, 0},
      {"genre inconnu", Contact, "inconnu", VersMoi, {}, 1, 0, 0},
  };
  for (const Cas& c : cas) {
    EtatDEssai e;
    Octets s;
    switch (c.qui) {
      case Moi: s = e.etat.identite_propre(); break;
      case Contact: s = e.contact; break;
      case EnAttente: s = e.en_attente; break;
      case Inconnu: s = e.inconnu; break;
      case Bloque: s = e.bloque; break;
      case MembreDuGroupe: s = e.membre; break;
    }
    Octets d;
    switch (c.ou) {
      case VersMoi: d = e.etat.identite_propre(); break;
      case VersAutre: d = Octets(32, 0x77); break;
      case GroupeConnu: d = Octets(e.groupe.begin(), e.groupe.end()); break;
      case GroupeInconnu: d = Octets(16, 0x66); break;
    }
    const IssueDeReception issue =
        appliquer_message_de_compte(e.etat, enveloppe(s, c.genre, d, c.corps));
    EXPECT_EQ(issue.index(), c.issue) << c.nom;
    EXPECT_EQ(e.etat.effets.size(), c.elements) << c.nom;
    EXPECT_EQ(e.groupes.traites, c.groupes_traites) << c.nom;
  }
}

TEST(ReceptionDeCompte, NouveauMessageEtAccuse) {
  EtatDEssai e;
  const auto env = enveloppe(e.contact, "texte", e.etat.identite_propre(), texte("bonjour"));
  const IssueDeReception issue = appliquer_message_de_compte(e.etat, env);
  ASSERT_TRUE(std::holds_alternative<Nouveau>(issue));
  Identifiant16 id{};
  std::copy(env.contenu.id.begin(), env.contenu.id.end(), id.begin());
  EXPECT_EQ(std::get<Nouveau>(issue).id, id);
  ASSERT_EQ(e.etat.effets.size(), 2u);
  const auto& ecrit = std::get<effet::Ecriture>(e.etat.effets[0]);
  EXPECT_EQ(ecrit.drapeau, 0);
  const auto& accuse = std::get<effet::Envoyer>(e.etat.effets[1]);
  EXPECT_EQ(accuse.contenu.genre, "recu");
  EXPECT_EQ(accuse.contenu.destination, e.contact);
  EXPECT_EQ(protocole::decoder_liste_identifiants(accuse.contenu.donnees), std::vector<Identifiant16>{id});
  EXPECT_EQ(e.etat.nouveaux_messages, std::vector<Identifiant16>{id});
  EXPECT_EQ(e.etat.historique.trouver_message(id)->text, "bonjour");
  // The same message again changes nothing.
  EXPECT_TRUE(std::holds_alternative<Traite>(appliquer_message_de_compte(e.etat, env)));
  EXPECT_EQ(e.etat.effets.size(), 2u);
}

TEST(ReceptionDeCompte, JetonStockeSeulementSiLAnnuaireChange) {
  EtatDEssai e;
  appliquer_message_de_compte(e.etat, enveloppe(e.contact, "groupe-jeton", e.etat.identite_propre(),
                                                Octets(32, 9)));
  EXPECT_EQ(*valeur_de_paire(e.etat.annuaire.peerTokens, e.contact), Octets(32, 9));
  EXPECT_EQ(e.synchro.changements, 1);
  appliquer_message_de_compte(e.etat, enveloppe(e.contact, "groupe-jeton", e.etat.identite_propre(),
                                                Octets(32, 9)));
  EXPECT_EQ(e.synchro.changements, 1);
}

}  // namespace
}  // namespace orvath::coeur::messagerie
