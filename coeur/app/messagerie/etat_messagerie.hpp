// The messaging account state as the reception of account messages reads
// and changes it: the account directory (contacts, blocked people, peer
// photos, themes and tokens), pending contacts, stored groups, the history,
// the follow-up list and the lists the reception appends to.
//
// The state is owned by the master thread. The subsystems that are built
// later (groups, history sync) reach it through the two service interfaces
// below; a state without them simply knows no group and records no change
// for synchronisation.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "coeur/app/appels/boite_des_signaux_d_appel.hpp"
#include "coeur/app/messagerie/historique.hpp"
#include "coeur/messagerie/nouvel_envoi.hpp"
#include "donnees/contact.hpp"
#include "protocole/cliquet.hpp"
#include "protocole/identite.hpp"
#include "protocole/piece.hpp"

namespace orvath::coeur::messagerie {

// The account directory. Maps are keyed by identity (32-byte fingerprint).
struct Annuaire {
  std::vector<donnees::Contact> contacts;
  std::vector<Octets> bloques;
  std::map<Octets, Octets> photos;
  std::map<Octets, Octets> themes;
  std::map<Octets, Octets> jetons;
  friend bool operator==(const Annuaire&, const Annuaire&) = default;
};

// One group as the account keeps it: its document, extra members
// (fingerprints), the state mark the reception reads, and two status flags
// that take the group out of the space index.
struct GroupeStocke {
  Octets document;
  std::vector<Octets> membres_en_plus;
  std::uint8_t marque = 0;
  bool quitte = false;
  bool supprime = false;
};

// A decoded group document.
struct Groupe {
  Identifiant16 identifiant{};
  std::vector<Octets> membres;  // member public blobs
  bool espace = false;          // carries a shared space
};

// The groups subsystem: its document reader and its handler of group
// messages.
class ServicesDeGroupes {
 public:
  virtual ~ServicesDeGroupes() = default;
  virtual std::optional<Groupe> decoder_groupe(protocole::VueOctets document) const = 0;
  virtual void appliquer_message_groupe(class EtatMessagerie& etat,
                                        const protocole::EnveloppeOuverte& enveloppe) = 0;
};

// Multi-device synchronisation: what the reception hands over.
class ServicesDeSynchro {
 public:
  virtual ~ServicesDeSynchro() = default;
  // Records each changed contact field with the time, for the other devices.
  virtual void noter_changements_contacts(const Annuaire& apres, const Annuaire& avant,
                                          double maintenant) = 0;
  // Merges the account record of a "compte" message; unreadable: no change.
  virtual void appliquer_donnees_compte(EtatMessagerie& etat, protocole::VueOctets compte) = 0;
};

struct DestinataireDeConversation {
  Octets identite;
  std::vector<Identifiant16> appareils;  // verified devices, when known
  friend bool operator==(const DestinataireDeConversation&,
                         const DestinataireDeConversation&) = default;
};

// Follow-up items, carried out by the follow-up step after each reception.
namespace synchro {
struct AccuseAEnvoyer {
  EnvoiEnAttente envoi;
  std::vector<DestinataireDeConversation> destinataires;
};
struct ContactsModifies {};
struct PieceDeCompte {
  protocole::DescripteurPiece piece;
};
struct SessionPerdueRecue {
  protocole::EnveloppeOuverte enveloppe;
};
struct AppareilsModifies {};
struct VerificationConfirmee {
  Octets identite;
  std::string texte;
};
struct VerificationDemandee {
  Octets identite;
  Octets appareil;
};
struct VerificationRecue {
  Octets identite;
  Octets corps;
};
struct DemandeDeMesAppareils {
  protocole::EnveloppeOuverte enveloppe;
};
struct EcritureEnCours {
  std::uint8_t drapeau = 0;  // 1 typing, 0 stopped
  Identifiant16 conversation{};
  Identifiant16 auteur{};
};
struct PresenceRecue {
  std::string texte;
  Octets identite;
  double creation = 0;  // seconds since 2001-01-01
};
struct Direct {
  protocole::EnveloppeOuverte enveloppe;
};
struct StoryRecue {
  protocole::EnveloppeOuverte enveloppe;
  bool permise = false;
};
}  // namespace synchro

using ElementSynchro =
    std::variant<synchro::AccuseAEnvoyer, synchro::ContactsModifies, synchro::PieceDeCompte,
                 synchro::SessionPerdueRecue, synchro::AppareilsModifies,
                 synchro::VerificationConfirmee, synchro::VerificationDemandee,
                 synchro::VerificationRecue, synchro::DemandeDeMesAppareils,
                 synchro::EcritureEnCours, synchro::PresenceRecue, synchro::Direct,
                 synchro::StoryRecue>;

// --- Identity index ----------------------------------------------------------

struct ContactIndexe {
  Octets identite;
  Identifiant16 auteur{};
  Identifiant16 conversation{};
};

struct GroupeIndexe {
  Identifiant16 conversation{};
  std::vector<Octets> membres;  // identities
  std::uint8_t marque = 0;
};

struct IndexDesIdentites {
  Octets identite_propre;
  Identifiant16 auteur_propre{};
  std::vector<ContactIndexe> contacts;
  std::vector<GroupeIndexe> groupes;
  std::vector<Octets> en_attente;
  std::vector<Octets> bloques;

  const ContactIndexe* contact(protocole::VueOctets identite) const;
  const GroupeIndexe* groupe(protocole::VueOctets conversation) const;
  bool est_en_attente(protocole::VueOctets identite) const;
};

// First 16 bytes of SHA-256 of the canonical (Texte label, Octets value):
// the labelled hashes "zerval1-auteur" and "zerval1-conversation".
Identifiant16 hachage_etiquete_16(std::string_view libelle, protocole::VueOctets valeur);

Identifiant16 identifiant_auteur(const IndexDesIdentites& index, protocole::VueOctets cle);
Identifiant16 identifiant_conversation(const IndexDesIdentites& index,
                                       protocole::VueOctets octets);
bool est_bloque(const IndexDesIdentites& index, protocole::VueOctets identite);

// The first contact whose `empreinte` (SHA-256 of `identity`) equals the
// 32-byte fingerprint; another length never matches.
const donnees::Contact* trouver_contact(const std::vector<donnees::Contact>& contacts,
                                        protocole::VueOctets empreinte);
donnees::Contact* trouver_contact(std::vector<donnees::Contact>& contacts,
                                  protocole::VueOctets empreinte);

// A contact's verified device list: the list bytes must verify against the
// identity blob and name its fingerprint.
std::optional<protocole::ListeAppareils> appareils_verifies(const donnees::ClesPubliques& cles,
                                                            protocole::VueOctets blob);

// --- The state -----------------------------------------------------------------

inline constexpr std::size_t messages_supprimes_max = 500;

class EtatMessagerie {
 public:
  // `blob_propre` is the account identity's 2657-byte public blob.
  explicit EtatMessagerie(Octets blob_propre);

  const Octets& blob_propre() const noexcept { return blob_propre_; }
  const Octets& identite_propre() const noexcept { return identite_propre_; }
  // First 16 bytes of the labelled hash "zerval1-auteur" of the identity.
  const Identifiant16& mon_identifiant_auteur() const noexcept { return auteur_propre_; }

  IndexDesIdentites index_des_identites() const;

  // The recipients of a message to a group (16 bytes) or a person (32).
  std::vector<DestinataireDeConversation> destinataires_de_conversation(
      protocole::VueOctets cible, protocole::VueOctets expediteur) const;

  // Appends the identifier unless present; keeps the 500 newest.
  void noter_message_supprime(const Identifiant16& id);

  Annuaire annuaire;
  std::vector<Octets> exclusions;          // the messaging exclusion list
  std::vector<Octets> contacts_en_attente;  // public blobs awaiting acceptance
  std::vector<GroupeStocke> groupes;
  std::map<Identifiant16, std::string> noms_par_auteur;
  Historique historique;
  std::vector<ElementSynchro> elements_synchro;
  std::vector<Identifiant16> identifiants_ajoutes;
  std::vector<Identifiant16> nouveaux_messages;
  std::vector<Identifiant16> conversations_effacees;
  std::deque<Identifiant16> messages_supprimes;
  appels::BoiteDesSignauxDAppel signaux_d_appel;

  ServicesDeGroupes* services_de_groupes = nullptr;
  ServicesDeSynchro* services_de_synchro = nullptr;
  // Told when a contact's community person was linked.
  std::function<void(const IndexDesIdentites&)> ecouteur_contacts;
  // The wall clock in milliseconds since the Unix epoch.
  std::function<std::int64_t()> horloge_ms;

 private:
  Octets blob_propre_;
  Octets identite_propre_;
  Identifiant16 auteur_propre_{};
};

}  // namespace orvath::coeur::messagerie
