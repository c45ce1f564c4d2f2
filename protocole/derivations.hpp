// Labelled derivations: each protocol value that is derived rather than
// drawn is one small function feeding a domain label and a few inputs to one
// primitive of the provider (SHA-256, SHA-512, HKDF-SHA-256, AES-256-GCM) or
// to a hybrid signature. The label keeps values derived for different
// purposes apart even from identical inputs.
//
// Inputs reach the primitive in one of two ways, fixed per value:
// - canonical: the label is the first `Texte` field of a canonical record
//   and each input a further field, lengths included;
// - concatenated: the label's ASCII bytes and the inputs joined end to end,
//   every input but possibly the last of fixed size.
//
// Generations and times are canonical `Entier` fields; times are
// milliseconds since the Unix epoch.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "donnees/requete/valeur_requete.hpp"
#include "protocole/accord_hybride.hpp"
#include "protocole/canon.hpp"
#include "protocole/cle.hpp"
#include "protocole/communaute.hpp"
#include "protocole/hachage.hpp"
#include "protocole/signature.hpp"

namespace orvath::protocole {

// --- Account backup ------------------------------------------------------
//   "zerval1-sauvegarde" (18) | nonce (12) | ciphertext | tag (16)
// under HKDF (identity secret key bytes, empty salt, "zerval1-sauvegarde-cle"),
// with the canonical (Texte "zerval1-sauvegarde", Octets fingerprint of the
// public identity key) as associated data, so a blob opens only for the
// account it was made for.

inline constexpr std::string_view libelle_sauvegarde = "zerval1-sauvegarde";
// A backup blob is its plaintext plus this many bytes.
inline constexpr std::size_t surcout_sauvegarde = 46;

// Draws a fresh 12-byte nonce from the calling thread's source. Absent only
// if the seal fails.
std::optional<Octets> sceller_sauvegarde(VueOctets clair, VueOctets cle_secrete,
                                         VueOctets cle_publique);
// Absent for a wrong prefix, a blob of 45 bytes or fewer, another account's
// keys or any altered byte.
std::optional<Octets> ouvrir_sauvegarde(VueOctets blob, VueOctets cle_secrete,
                                        VueOctets cle_publique);

// --- Safety codes --------------------------------------------------------
// 12 groups of 5 digits from SHA-512: group g is the 40-bit big-endian number
// at bytes 5g..5g+4, modulo 100000, zero-padded.

using CodeDeSecurite = std::array<std::string, 12>;

// SHA-512 (smaller || larger) of two identity keys; symmetric.
CodeDeSecurite code_de_securite(VueOctets cle_a, VueOctets cle_b);

// SHA-512 ("zerval1-communaute-securite" || community || smaller || larger)
// of two members' 32-byte fingerprints in one community; symmetric. The
// community layer passes the user's own fingerprint from the member keys it
// holds, and reports its own error when it holds none.
CodeDeSecurite code_de_securite_communaute(VueOctets communaute, VueOctets empreinte_propre,
                                           VueOctets empreinte_autre);

// --- Voice-room keys -----------------------------------------------------
// Message, canonical: Texte "zerval1-vocal-cle", sender fingerprint,
// recipient fingerprint, Entier generation, Entier time, sealed box of the
// 32-byte voice key, signature over the 8-field
// "zerval1-communaute-vocal-cle" record (community, room, sender, recipient,
// generation, time, fingerprint of the box). The box's associated data is
// the concatenated label || community || room || sender || recipient ||
// generation (8 bytes, big-endian).

struct MessageCleVocale {
  Octets expediteur;
  Octets destinataire;
  std::uint64_t generation = 0;
  std::uint64_t heure = 0;
  Octets boite;
  Octets signature;
};

// The voice key sealed to the recipient's agreement key and signed with the
// user's member keys; absent when the box cannot be made.
std::optional<Octets> sceller_cle_vocale(const Cle32& cle_vocale, std::uint64_t generation,
                                         VueOctets salon, const ClesDeMembre& cles,
                                         VueOctets destinataire, VueOctets cle_accord_destinataire,
                                         std::uint64_t heure);

// The fields of a voice-room key message; absent unless it has exactly seven
// fields, the right label and 8-byte integers.
std::optional<MessageCleVocale> lire_cle_vocale(VueOctets message);

// True when the message reads, names the sender whose 2657-byte blob is
// given, and its signature verifies over the record rebuilt with the known
// community and room.
bool verifier_cle_vocale(VueOctets message, VueOctets communaute, VueOctets salon,
                         VueOctets blob_expediteur);

// The voice key of a message addressed to the holder of `paire` in the given
// community and room; absent when the box was made for another recipient,
// room, generation or sender, or altered. The signature is checked apart
// with `verifier_cle_vocale`.
std::optional<Cle32> ouvrir_cle_vocale(const MessageCleVocale& message, VueOctets communaute,
                                       VueOctets salon, const PaireKemHybride& paire);

// --- Voice-room sound packets --------------------------------------------
// Packet, canonical: Texte "zerval1-vocal-son", sender fingerprint, Entier
// generation, Entier time, sealed sound (nonce, ciphertext, tag under
// HKDF (voice key, empty salt, "zerval1-communaute-vocal-son" || community
// || room); associated data the canonical (sender, generation, time)),
// signature over `message_son_vocal`.

// Draws a fresh 12-byte nonce. Absent only if the seal fails.
std::optional<Octets> sceller_son_vocal(VueOctets son, VueOctets communaute, VueOctets salon,
                                        VueOctets expediteur, const PaireDeSignature& paire,
                                        const Cle32& cle_vocale, std::uint64_t generation,
                                        std::uint64_t heure);

// The canonical 7-field record that the sender signs and the receiver
// verifies: Texte "zerval1-communaute-vocal-son", community, room, sender,
// generation, time, fingerprint of the sealed sound.
Octets message_son_vocal(VueOctets communaute, VueOctets salon, VueOctets expediteur,
                         std::uint64_t generation, std::uint64_t heure, VueOctets scelle);

// The sound of a packet whose sender's blob is given: the packet must read,
// name that blob's fingerprint, carry a signature that verifies, and open
// under the voice key. Absent otherwise.
std::optional<Octets> ouvrir_son_vocal(VueOctets paquet, VueOctets communaute, VueOctets salon,
                                       VueOctets blob_expediteur, const Cle32& cle_vocale);

// --- Statements, tags and calls ------------------------------------------

// Canonical (Texte "ooydym6-jhuyrpremf-nljjghxrie", Octets fingerprint of
// the account's messaging identity blob): what person keys sign to attest
// the account identity they belong to.
Octets message_cle_messagerie(VueOctets empreinte_identite);

// SHA-256 of the canonical (Texte "zerval1-tag", text, bytes, text, bytes).
Empreinte empreinte_tag(std::string_view champ1, VueOctets champ2, std::string_view champ3,
                        VueOctets champ4);
// SHA-256 ("zerval1-tag-communaute" || community || the definition's fourth
// field).
Empreinte tag_communaute(VueOctets communaute, VueOctets champ4);
// Canonical (Texte "zerval1-tag-porte", `octets`, SHA-256 of `a_hacher`):
// the statement signed to wear a tag.
Octets tag_porte(VueOctets octets, VueOctets a_hacher);

// "ZRV" followed by the first 13 bytes of SHA-256
// ("ihlrdp6-kslsc-srbfwbbw" || commitment).
Identifiant16 identite_d_appel(VueOctets engagement);

// --- Spaces screens ------------------------------------------------------

// The first "id" member text of `valeurs` that belongs to `connus`; a value
// that is not an object, or whose "id" is not a text, counts as the empty
// text. Absent when none matches or `connus` is empty.
std::optional<std::string> premier_id_connu(std::span<const donnees::ValeurRequete> valeurs,
                                            const std::set<std::string, std::less<>>& connus);

}  // namespace orvath::protocole
