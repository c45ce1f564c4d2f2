// The reception rules of account messages: who may send what where, what
// is applied, held back or ignored.
#include <gtest/gtest.h>

#include "coeur/app/messagerie/pilote_d_application.hpp"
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
    EXPECT_EQ(e.etat.elements_synchro.size(), c.elements) << c.nom;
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
  ASSERT_EQ(e.etat.elements_synchro.size(), 2u);
  const auto& ecrit = std::get<synchro::EcritureEnCours>(e.etat.elements_synchro[0]);
  EXPECT_EQ(ecrit.drapeau, 0);
  const auto& accuse = std::get<synchro::AccuseAEnvoyer>(e.etat.elements_synchro[1]);
  EXPECT_EQ(accuse.envoi.contenu.genre, "recu");
  EXPECT_EQ(accuse.envoi.contenu.destination, e.contact);
  EXPECT_EQ(protocole::decoder_liste_identifiants(accuse.envoi.contenu.corps),
            std::vector<Identifiant16>{id});
  EXPECT_EQ(e.etat.nouveaux_messages, std::vector<Identifiant16>{id});
  EXPECT_EQ(e.etat.historique.trouver_message(id)->texte, "bonjour");
  // The same message again changes nothing.
  EXPECT_TRUE(std::holds_alternative<Traite>(appliquer_message_de_compte(e.etat, env)));
  EXPECT_EQ(e.etat.elements_synchro.size(), 2u);
}

TEST(ReceptionDeCompte, JetonStockeSeulementSiLAnnuaireChange) {
  EtatDEssai e;
  appliquer_message_de_compte(e.etat, enveloppe(e.contact, "groupe-jeton", e.etat.identite_propre(),
                                                Octets(32, 9)));
  EXPECT_EQ(e.etat.annuaire.jetons.at(e.contact), Octets(32, 9));
  EXPECT_EQ(e.synchro.changements, 1);
  appliquer_message_de_compte(e.etat, enveloppe(e.contact, "groupe-jeton", e.etat.identite_propre(),
                                                Octets(32, 9)));
  EXPECT_EQ(e.synchro.changements, 1);
}

TEST(PiloteDApplication, DifferesPlafonnesParExpediteurEtRepresentes) {
  EtatDEssai e;
  std::vector<std::string> journal;
  PiloteDApplication pilote([&journal](std::string l) { journal.push_back(std::move(l)); }, 3);
  std::vector<protocole::EnveloppeOuverte> lot;
  for (int i = 0; i < 5; ++i) {
    lot.push_back(enveloppe(e.en_attente, "texte", e.etat.identite_propre(), texte("x")));
  }
  lot.push_back(enveloppe(e.contact, "texte", e.etat.identite_propre(), texte("y")));
  const auto nouveaux = pilote.appliquer_enveloppes_ouvertes(e.etat, lot, 100);
  EXPECT_EQ(nouveaux.size(), 1u);
  EXPECT_EQ(pilote.en_attente(), 3u);
  EXPECT_EQ(journal.size(), 2u);
  EXPECT_EQ(e.etat.identifiants_ajoutes, nouveaux);
  // The pending contact is accepted: the held messages apply on the next
  // pass.
  e.accepter_en_attente();
  const auto suite = pilote.appliquer_enveloppes_ouvertes(e.etat, {}, 200);
  EXPECT_EQ(suite.size(), 3u);
  EXPECT_EQ(pilote.en_attente(), 0u);
  // Held for more than 30 days: dropped.
  EtatDEssai f;
  PiloteDApplication p2;
  p2.appliquer_enveloppes_ouvertes(
      f.etat, {enveloppe(f.en_attente, "texte", f.etat.identite_propre(), texte("z"))}, 0);
  p2.appliquer_enveloppes_ouvertes(f.etat, {}, 2592000);
  EXPECT_EQ(p2.en_attente(), 1u);
  p2.appliquer_enveloppes_ouvertes(f.etat, {}, 2592001);
  EXPECT_EQ(p2.en_attente(), 0u);
}

}  // namespace
}  // namespace orvath::coeur::messagerie
