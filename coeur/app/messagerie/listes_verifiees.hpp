// Verified device lists and the devices that receive each conversation,
// and the sender check of received envelopes.
//
// A signed device list is trusted only once both its signatures verify
// under the identity key and it names that identity. Verification results
// (failures too) are cached process-wide, keyed by the SHA-256 of the
// list, its signatures and the identity key, so that unchanged lists cost
// one hash; the cache is emptied when an insertion finds 4096 entries.
// Everything but `appareils_verifies` reads the messaging state and runs
// on the master thread; no operation here reports an error: what does not
// verify contributes nothing.
#pragma once

#include <optional>
#include <vector>

#include "coeur/app/messagerie/destinataire.hpp"
#include "coeur/app/messagerie/etat_messagerie.hpp"
#include "coeur/messagerie/contexte_de_reception.hpp"
#include "protocole/signature.hpp"

namespace orvath::coeur::messagerie {

inline constexpr std::size_t cache_des_listes_max = 4095;

// The signed form of an identity's device list: its wire bytes and the
// identity's two signatures over them.
ListeDeCles signer_liste_appareils(const protocole::PaireDeSignature& identite, const protocole::ListeAppareils& liste);

// The decoded list when it verifies under `cle_identite`. Any thread.
std::optional<protocole::ListeAppareils> appareils_verifies(const ListeDeCles& cles, protocole::VueOctets cle_identite);
// Entries in the verified-lists cache (tests).
std::size_t taille_du_cache_des_listes();
void vider_le_cache_des_listes();

// My other verified devices with my "selfToken" (empty without it).
std::vector<Destinataire> mes_appareils_verifies(const EtatMessagerie& etat);
// The devices of the newest valid list of a group member.
std::vector<protocole::Appareil> appareils_du_membre(const EtatMessagerie& etat, const MembreDeGroupe& membre);
// A received list of a contact, when it verifies, is newer than `actuelle`
// and names no removed device.
std::optional<protocole::ListeAppareils> appareils_du_contact(const ListeDeCles& recue,
                                                              const std::optional<protocole::ListeAppareils>& actuelle,
                                                              protocole::VueOctets cle_identite,
                                                              const std::vector<Octets>& appareils_retires);
// The devices of a conversation's peer (16-byte group id, or contact
// digest), restricted to one identity when `seulement` is given, with my
// other devices appended when `avec_mes_appareils`.
std::vector<Destinataire> destinataires_de_conversation(const EtatMessagerie& etat, protocole::VueOctets pair,
                                                        const std::optional<Octets>& seulement,
                                                        bool avec_mes_appareils);
std::vector<Destinataire> destinataires_du_groupe(const EtatMessagerie& etat,
                                                  const std::vector<MembreDeGroupe>& membres,
                                                  const std::optional<Octets>& seulement);

// The sender check: a lookup over a fresh snapshot of every (identity,
// device) of me, my contacts, my pending contacts and my groups' members.
VerificateurDEnvoyeur verifier_envoyeur(const EtatMessagerie& etat);
// The sender as a recipient, with the token to answer that person.
std::optional<Destinataire> identite_de_l_envoyeur(const EtatMessagerie& etat, protocole::VueOctets identite,
                                                   protocole::VueOctets appareil);
std::optional<Destinataire> identite_de_mon_appareil(const EtatMessagerie& etat, protocole::VueOctets appareil);

// The contact's verified devices (all, or the one named) with its token;
// empty for an unknown or excluded contact.
std::vector<Destinataire> session_pour_appareil(const EtatMessagerie& etat, protocole::VueOctets empreinte,
                                                const std::optional<Octets>& appareil);

}  // namespace orvath::coeur::messagerie
