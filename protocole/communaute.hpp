// The small signed records with which members of a community present their
// keys to one another and exchange private messages, outside the member
// registry.
//
// A member holds member keys (`ClesDeMembre`, one hybrid signing pair per
// community, with a key-agreement key) and person keys (`ClesDePersonne`,
// the same person across the account's communities). Each record below is a
// canonical encoding; every signature is a 4691-byte hybrid signature over
// it. The verifiers report every defect as an absent result.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "protocole/canon.hpp"
#include "protocole/cle.hpp"
#include "protocole/hachage.hpp"
#include "protocole/signature.hpp"

namespace orvath::protocole {

// A member's keys in one community.
struct ClesDeMembre {
  // The community identifier (16 bytes).
  Octets communaute;
  PaireDeSignature paire;
  // The member's hybrid key-agreement public key (1600 bytes).
  Octets cle_accord;

  // The member fingerprint: `empreinte` of the pair's public blob.
  const Empreinte& empreinte_membre() const noexcept { return paire.empreinte_publique(); }
};

// A person's keys, shared by the account's communities.
struct ClesDePersonne {
  PaireDeSignature paire;
  const Empreinte& empreinte_personne() const noexcept { return paire.empreinte_publique(); }
};

// One community key: its epoch number and its 32 bytes.
struct CleEpoque {
  std::uint64_t epoque = 0;
  Cle32 cle;
};

// (Texte "zerval1-communaute-accord", community, member fingerprint,
// agreement key): what the member keys sign to publish the agreement key.
Octets message_accord(VueOctets communaute, VueOctets membre, VueOctets cle_accord);
SignatureHybride signer_accord(const ClesDeMembre& cles);

// (Texte "zerval1-communaute-personne", community, member fingerprint): the
// canonical encoding, not a hash, that the person keys sign to vouch for the
// member key in that community.
Octets empreinte_personne_communaute(VueOctets communaute, VueOctets membre);
SignatureHybride signer_personne(const PaireDeSignature& personne, const ClesDeMembre& cles);

// (Texte "zerval1-communaute-prive-message", community, sender fingerprint,
// recipient fingerprint, 16-byte value, content): what a private message's
// sender signs.
Octets message_prive(VueOctets communaute, VueOctets expediteur, VueOctets destinataire,
                     VueOctets valeur, VueOctets contenu);

// The record that travels: (content, signature over `message_prive`, the
// sender's member blob).
Octets signer_message_prive(const ClesDeMembre& expediteur, VueOctets contenu,
                            VueOctets destinataire, VueOctets valeur);

// The content of a private-message record, when its blob is the expected
// sender's and its signature verifies over `message_prive` rebuilt from the
// given community, recipient and value. Absent otherwise.
std::optional<Octets> verifier_message_prive(VueOctets record, VueOctets communaute,
                                             VueOctets expediteur, VueOctets destinataire,
                                             VueOctets valeur);

// The person attestation for messaging: (person blob, signature by the
// person keys over the messaging key statement of the account's identity
// fingerprint).
Octets attester_personne_messagerie(const PaireDeSignature& personne,
                                    VueOctets empreinte_identite);

// The person fingerprint of an attestation that verifies for the given
// 32-byte messaging identity fingerprint; absent otherwise.
std::optional<Empreinte> verifier_personne_messagerie(VueOctets record,
                                                      VueOctets empreinte_identite);

// (Texte "communaute", community, value): a value named inside a community.
Octets donnees_associees_communaute(VueOctets communaute, VueOctets valeur);

// The community key list: one canonical field holding a `Liste` of
// (Entier epoch, Octets 32-byte key) entries.
Octets encoder_liste_cles_communaute(std::span<const CleEpoque> cles);
// The (epoch, key) pairs in order; absent when the field does not read or
// any entry's epoch is not 8 bytes or its key not 32 bytes.
std::optional<std::vector<CleEpoque>> lire_liste_cles_communaute(VueOctets champ);

}  // namespace orvath::protocole
