#pragma once
// The relay side of an invitation: its slot and secret, the deposit token
// it hands out, the sealing of its content and the request
// "/v1/invitations".
//
// The relay keeps the sealed content under a 32-byte slot ("emplacement").
// The invitee learns the slot and the secret outside the relay (a
// 12-character code, from which both derive, or a link that carries them)
// and opens the content, which says who invites, which mailbox to write to,
// with which deposit token, and under which key to answer. The secrets of
// the answer stay with the inviter, in its pending invitations, which the
// caller keeps; so do the invitation's texts and links.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "coeur/relais/client.hpp"
#include "coeur/relais/erreur_du_relais.hpp"
#include "protocole/accord_hybride.hpp"
#include "protocole/canon.hpp"
#include "protocole/hachage.hpp"

namespace orvath::coeur::relais {

// The invitation kinds, by their stored value.
enum class GenreDInvitation : std::uint8_t {
  Qr = 0,
  Proche = 1,
  Code = 2,
  Communaute = 3,
};

// The lifetime class sent to the relay: "partage" for a sharing link, else
// "lien" for an odd kind and "code" for an even one.
std::string_view duree_d_invitation(GenreDInvitation genre, bool partage) noexcept;

// The lifetime kept locally, in seconds, by the same rule: 604800, 86400
// or 600.
double duree_de_vie_d_invitation(GenreDInvitation genre, bool partage) noexcept;

struct EmplacementDInvitation {
  std::array<std::uint8_t, 32> emplacement{};
  std::array<std::uint8_t, 32> secret{};
  // SHA-256 of the account's identity bytes; absent for a code invitation.
  std::optional<protocole::Empreinte> empreinte;

  friend bool operator==(const EmplacementDInvitation&, const EmplacementDInvitation&) = default;
};

// Slot and secret derived from a code's 12 characters (without dashes):
// HKDF-SHA-256 with an empty salt under "zerval1-code-emplacement" and
// "zerval1-code-secret". No empreinte.
EmplacementDInvitation emplacement_et_secret_du_code(protocole::VueOctets code);

// A fresh code: 12 characters of "0123456789ABCDEFGHJKMNPQRSTVWXYZ", each
// indexed by the top 5 bits of a fresh 32-bit draw of the calling thread's
// source.
std::string tirer_code_d_invitation();

// The code as shown: three groups of four characters joined by "-".
std::string presenter_code_d_invitation(std::string_view code);

// Seals an encoded invitation record for its slot: AES-256-GCM under
// HKDF-SHA-256(secret, empty salt, "zerval1-invitation"), a fresh nonce,
// the canonical record ("zerval1-invitation", emplacement) as associated
// data; nonce, ciphertext and tag. The content opens under no other slot.
protocole::Octets sceller_contenu_d_invitation(const EmplacementDInvitation& cles, protocole::VueOctets clair);

// The invitee's side of the same: nothing when the content does not open.
std::optional<protocole::Octets> ouvrir_contenu_d_invitation(const EmplacementDInvitation& cles,
                                                             protocole::VueOctets contenu);

// Posts the sealed content (signed with the inviter's mailbox access).
boost::asio::awaitable<std::expected<void, ErreurDuRelais>> poster_invitation(
    const ClientRelais& client, const EmplacementDInvitation& cles, protocole::VueOctets contenu,
    std::string_view duree, const AccesBoite& acces);

// The fresh values of one invitation, before its record is written.
struct MaterielDInvitation {
  // The deposit token registered for the invitee.
  std::array<std::uint8_t, 32> jeton{};
  // The answer's key agreement: the 96-byte secret the inviter keeps, and
  // its 1600-byte public key that goes into the record.
  protocole::GraineKemHybride secret_de_reponse;
  protocole::CleAccordHybride cle_de_reponse{};
  // The random value the inviter keeps, and its commitment that goes into
  // the record.
  std::array<std::uint8_t, 32> secret_d_engagement{};
  protocole::Empreinte engagement{};
};

struct DemandeDInvitation {
  GenreDInvitation genre = GenreDInvitation::Qr;
  bool partage = false;
  // The account's identity bytes (for the empreinte).
  protocole::Octets identite;
  // Now, in seconds since 2001-01-01 00:00 UTC.
  double maintenant = 0;
  // Writes the invitation record from the fresh values (the account's
  // fields, names, mailbox and the values above); the caller owns its
  // layout.
  std::function<protocole::Octets(const MaterielDInvitation&)> composer;
};

struct InvitationCreee {
  EmplacementDInvitation cles;
  // The 12 characters of a code invitation.
  std::optional<std::string> code;
  MaterielDInvitation materiel;
  // The encoded record, as sealed.
  protocole::Octets contenu;
  // Seconds since 2001-01-01 00:00 UTC.
  double expire = 0;
  GenreDInvitation genre = GenreDInvitation::Qr;
  bool partage = false;
};

enum class GenreErreurDInvitation : std::uint8_t {
  // The relay refused or could not be reached.
  Relais,
  // The invitation's keys could not be made.
  Identite,
};

struct ErreurDInvitation {
  GenreErreurDInvitation genre = GenreErreurDInvitation::Identite;
  ErreurDuRelais relais;
};

// The French text for the user.
std::string texte_erreur_d_invitation(const ErreurDInvitation& erreur);

// Makes and posts a new invitation: registers a fresh deposit token on the
// inviter's mailbox, draws the answer's key pair and commitment, writes the
// record through `demande.composer`, derives or draws the slot and secret,
// seals the record and posts it with the kind's lifetime class.
//
// When the post fails, the deposit token registered a moment before is
// removed again (best effort: the removal's own failure is dropped), so a
// failed invitation leaves no way into the mailbox behind. Nothing is kept
// by this function; the caller stores the pending invitation from the
// result.
boost::asio::awaitable<std::expected<InvitationCreee, ErreurDInvitation>> creer_invitation(
    const ClientRelais& client, const AccesBoite& acces, DemandeDInvitation demande);

}  // namespace orvath::coeur::relais
