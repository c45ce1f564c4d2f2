// Deferred effects: what a handler of received messages, group messages or
// bridge requests cannot finish at once (it must not wait for the network)
// it appends to the messaging state's queue as one `Effet`. After the
// handler, its caller awaits `appliquer_element_synchro` (executeur.hpp),
// which takes the whole queue, carries out each effect in order, then the
// follow-ups they asked for, and runs again while new effects arrive.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "coeur/app/messagerie/destinataire.hpp"
#include "coeur/messagerie/contenu.hpp"
#include "coeur/messagerie/contexte_de_reception.hpp"
#include "protocole/piece.hpp"

namespace orvath::coeur::messagerie::effet {

using protocole::Identifiant16;
using protocole::Octets;

// A content to send now to the given devices (a receipt, a group message).
struct Envoyer {
  Envoi contenu;
  std::vector<Destinataire> destinataires;
};
// The account directory changed: the tokens are brought up to date.
struct CompteModifie {};
// Account data from own devices changed.
struct DonneesModifiees {};
struct DonneesParPiece {
  protocole::DescripteurPiece piece;
};
struct SessionPerdue {
  EnveloppeOuverte enveloppe;
};
// The set-aside envelopes are to be opened again (a sender became known).
struct RejouerDeCote {};
struct ConfirmationRecue {
  Octets identite;
  std::string texte;
};
struct DemandeDeVerification {
  Octets identite;
  Octets appareil;
};
struct VerificationRecue {
  Octets identite;
  Octets corps;
};
struct Historique {
  EnveloppeOuverte enveloppe;
};
// A person writes (or stopped writing) in a conversation.
struct Ecriture {
  std::uint8_t drapeau = 0;  // 1 writing, 0 stopped
  Identifiant16 conversation{};
  Identifiant16 auteur{};
};
struct PresenceRecue {
  std::string texte;
  Octets identite;
  double date = 0;  // seconds since 2001
};
struct DonneesDEspace {
  EnveloppeOuverte enveloppe;
};
struct StoryRecue {
  EnveloppeOuverte enveloppe;
  bool permise = false;
};
struct JetonsDeGroupe {
  Identifiant16 groupe{};
  std::vector<Octets> valeurs;
};
struct PartageAuNouveauMembre {
  Octets groupe;
  Octets identite;
  double date = 0;
};
struct PieceDeGroupe {
  EnveloppeOuverte enveloppe;
  std::string genre;
  protocole::DescripteurPiece piece;
};

}  // namespace orvath::coeur::messagerie::effet

namespace orvath::coeur::messagerie {

using Effet = std::variant<effet::Envoyer, effet::CompteModifie, effet::DonneesModifiees, effet::DonneesParPiece,
                           effet::SessionPerdue, effet::RejouerDeCote, effet::ConfirmationRecue,
                           effet::DemandeDeVerification, effet::VerificationRecue, effet::Historique,
                           effet::Ecriture, effet::PresenceRecue, effet::DonneesDEspace, effet::StoryRecue,
                           effet::JetonsDeGroupe, effet::PartageAuNouveauMembre, effet::PieceDeGroupe>;

}  // namespace orvath::coeur::messagerie
