// The messaging state of an open account (`EtatMessagerie`): my identity
// and current device, the account directory, the pending contacts, the
// message history, the names table, the excluded identities, the queue of
// deferred effects and the lists the reception appends to. It belongs to
// the master thread; nothing here takes a lock.
//
// Groups are decoded by the groups subsystem through `ServicesDeGroupes`;
// a state without it knows no group document (every group then counts as
// undecodable: no members, no recipients).
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "coeur/app/appels/boite_des_signaux_d_appel.hpp"
#include "coeur/app/messagerie/annuaire.hpp"
#include "coeur/app/messagerie/effets.hpp"
#include "coeur/app/messagerie/historique.hpp"
#include "protocole/identite.hpp"

namespace orvath::coeur::messagerie {

using protocole::Identifiant16;

// One member of a decoded group document.
struct MembreDeGroupe {
  Octets identite;     // the member's identity key (2657 bytes)
  ListeDeCles appareils;  // the member's signed device list in the document
  Octets jeton;        // the member's token in the document
  std::string nom = {};   // the member's name in the document
  friend bool operator==(const MembreDeGroupe&, const MembreDeGroupe&) = default;
};

// A decoded group document.
struct Groupe {
  Identifiant16 identifiant{};
  std::string nom;
  std::vector<MembreDeGroupe> membres;
  Octets photo;         // empty: none
  bool espace = false;  // carries a shared space
};

class EtatMessagerie;

// The groups subsystem: its document reader and its handler of group
// messages.
class ServicesDeGroupes {
 public:
  virtual ~ServicesDeGroupes() = default;
  virtual std::optional<Groupe> decoder_groupe(protocole::VueOctets document) const = 0;
  virtual void appliquer_message_groupe(EtatMessagerie& etat, const EnveloppeOuverte& enveloppe) = 0;
};

// Multi-device synchronisation: what the reception hands over.
class ServicesDeSynchro {
 public:
  virtual ~ServicesDeSynchro() = default;
  // Records each changed contact field with the time, for the other devices.
  virtual void noter_changements_contacts(const Annuaire& apres, const Annuaire& avant, double maintenant) = 0;
  // Merges the account record of a "compte" message; unreadable: no change.
  virtual void appliquer_donnees_compte(EtatMessagerie& etat, protocole::VueOctets compte) = 0;
};

inline constexpr std::size_t messages_supprimes_max = 500;

class EtatMessagerie {
 public:
  // `blob_propre` is the account identity's 2657-byte public key,
  // `appareil` this device's 16-byte number.
  explicit EtatMessagerie(Octets blob_propre, Octets appareil = {});

  const Octets& blob_propre() const noexcept { return blob_propre_; }
  // SHA-256 of my identity key.
  const Octets& identite_propre() const noexcept { return identite_propre_; }
  const Octets& appareil_courant() const noexcept { return appareil_; }
  // The directory's "legacyUser", else the labelled derivation
  // "zerval1-auteur" over my identity digest.
  Identifiant16 mon_identifiant_auteur() const;

  // The decoded group document, when the groups subsystem reads it.
  std::optional<Groupe> decoder_groupe(protocole::VueOctets document) const;
  // Its 16-byte id, or empty bytes when it does not decode.
  Octets identifiant_du_groupe(protocole::VueOctets document) const;

  // Appends the identifier unless present; keeps the 500 newest.
  void noter_message_supprime(const Identifiant16& id);

  Annuaire annuaire;
  std::vector<Contact> contacts_en_attente;
  // The excluded identities (setting "messagerie-exclusions").
  std::set<Octets> identites_exclues;
  TableParId<std::string> noms_par_auteur;
  // The avatar definitions that the people's profiles announced, by author
  // id (the profiles' reception keeps them).
  TableParId<std::string> avatars_par_auteur;
  HistoriqueDesMessages historique;
  // "messages.json" was read (or found absent, or set aside): saves write it.
  bool historique_charge = false;
  std::vector<Effet> effets;
  // Prepared account messages that the relay could not take, kept for the
  // next catch-up of the account.
  std::vector<effet::Envoyer> envois_a_reprendre;
  // Who writes where: conversation -> author -> monotonic instant seen.
  TableParId<TableParId<std::chrono::steady_clock::time_point>> ecritures;
  std::vector<Identifiant16> identifiants_ajoutes;
  std::vector<Identifiant16> nouveaux_messages;
  std::vector<Identifiant16> conversations_effacees;
  std::deque<Identifiant16> messages_supprimes;
  appels::BoiteDesSignauxDAppel signaux_d_appel;

  ServicesDeGroupes* services_de_groupes = nullptr;
  ServicesDeSynchro* services_de_synchro = nullptr;
  // Told when a contact's community person was linked.
  std::function<void()> ecouteur_contacts;
  // The wall clock in milliseconds since the Unix epoch.
  std::function<std::int64_t()> horloge_ms;

 private:
  Octets blob_propre_;
  Octets identite_propre_;
  Octets appareil_;
};

// The current wall-clock time in milliseconds since 1970 and in seconds
// since 2001, from the state's clock (the system's when none is set).
std::int64_t maintenant_ms(const EtatMessagerie& etat);
double date_actuelle(const EtatMessagerie& etat);

}  // namespace orvath::coeur::messagerie
