// The signed member registry of a community: an append-only, hash-chained
// log of membership events. Entries are numbered from 0, each names the
// SHA-256 of the one before, and each is signed with the hybrid member key
// of its author. Every device replays the log entry by entry through
// `ajouter_entree_registre`, which enforces every rule and builds the state
// `RegistreCommunaute`: who is a member, who is banned, which invitation
// links are still usable.
//
// Entry, the canonical encoding of nine fields:
//   Texte "zerval1-communaute-registre" | Octets community (16)
//   | Entier number (< 2^63) | Octets SHA-256 of the previous entry (32;
//   zeros for the first) | Texte kind word | Octets author fingerprint (32)
//   | Octets target fingerprint (32) | Octets content | Entier time (ms)
//
// Members are named by the fingerprint of their member blob, links by the
// fingerprint of their own blob.
//
// Refusals name the entry: the only protocol operation whose failures carry
// a text, because the community screens show it as is.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocole/canon.hpp"
#include "protocole/communaute.hpp"
#include "protocole/hachage.hpp"

namespace orvath::protocole {

inline constexpr std::string_view libelle_registre = "zerval1-communaute-registre";
// Clock difference tolerated between entries, and between an entry and the
// local clock when it is first accepted: five minutes.
inline constexpr std::int64_t ecart_horloge_registre_ms = 300000;

enum class GenreEntree : std::uint8_t {
  Racine = 0,
  Invitation = 1,
  Admission = 2,
  Exclusion = 3,
  Bannissement = 4,
  Depart = 5,
  Levee = 6,
  Revocation = 7,
};

// The word written in the record: "racine", "invitation", "admission",
// "exclusion", "bannissement", "depart", "levee", "revocation".
std::string_view mot_du_genre(GenreEntree genre) noexcept;
std::optional<GenreEntree> genre_du_mot(std::string_view mot) noexcept;

struct EntreeRegistre {
  // The whole encoded record, kept for hashing and signature checks.
  Octets octets;
  std::uint64_t numero = 0;
  Empreinte precedente{};
  GenreEntree genre = GenreEntree::Racine;
  Empreinte auteur{};
  Empreinte cible{};
  Octets contenu;
  std::int64_t heure = 0;
};

struct LienInvitation {
  // The link's public blob (2657 bytes).
  Octets publicKey;
  Empreinte author{};
  // Index of the "invitation" entry.
  std::int64_t rank = 0;
  // Milliseconds since the Unix epoch; 0 for never.
  std::int64_t expires = 0;
  // 0 for unlimited.
  std::uint64_t maxUses = 0;
  std::uint64_t uses = 0;
  bool revoked = false;

  friend bool operator==(const LienInvitation&, const LienInvitation&) = default;
};

// The replayed state of one community. Maps and sets are ordered by the
// fingerprint's bytes. Field names are those of the persisted record.
struct RegistreCommunaute {
  // Index of the last accepted entry; -1 when empty.
  std::int64_t rank = -1;
  // SHA-256 of each accepted entry, entry i at position i.
  std::vector<Empreinte> heads;
  // The author of the root.
  std::optional<Empreinte> owner;
  // Current members, with the index of the entry that admitted them.
  std::map<Empreinte, std::int64_t> members;
  // Index of each member's latest admission; kept after the member leaves.
  std::map<Empreinte, std::int64_t> joined;
  std::set<Empreinte> banned;
  // Index and time of each member's latest departure, exclusion or ban.
  std::map<Empreinte, std::int64_t> left;
  std::map<Empreinte, std::int64_t> departedAt;
  // The greatest time accepted so far.
  std::int64_t lastDate = 0;
  std::map<Empreinte, LienInvitation> invitations;
  // True once an entry was accepted without a signature.
  bool light = false;
  // Kept with the state; the operations here neither read nor change it.
  bool broken = false;

  friend bool operator==(const RegistreCommunaute&, const RegistreCommunaute&) = default;
};

// Why an entry was refused.
struct ErreurRegistre {
  enum class Genre : std::uint8_t { Illisible, HorsChaine, MalSignee, Refusee };
  Genre genre = Genre::Illisible;
  std::uint64_t numero = 0;
  // The reason of a `Refusee`; empty otherwise.
  std::string raison;

  // "entrée {numero} illisible", "entrée {numero} hors de la chaîne",
  // "entrée {numero} mal signée", "entrée {numero} refusée : {raison}".
  std::string texte() const;
};

// The nine-field bytes of an entry, which its author signs.
Octets message_registre(VueOctets communaute, std::uint64_t numero, VueOctets precedente,
                        GenreEntree genre, VueOctets auteur, VueOctets cible, VueOctets contenu,
                        std::int64_t heure);

// Reads an entry of the given community; absent when the bytes are not one
// (field count, label, community, lengths, number below 2^63, kind word).
std::optional<EntreeRegistre> verifier_entree_registre(VueOctets octets, VueOctets communaute);

// The content of a root: the founders sorted (a `Liste` of 32-byte
// fingerprints, without the field's own length), the key epoch and the
// proof, an HMAC-SHA-256 under that community key of (Texte
// "zerval1-communaute-racine", community, founder, SHA-256 of the founders
// field); with no key (`cle` null), epoch 0 and an empty proof.
Octets racine_registre(VueOctets communaute, VueOctets fondateur,
                       std::span<const Empreinte> fondateurs, const CleEpoque* cle);

// (Texte "zerval1-communaute-admission", community, link fingerprint,
// member fingerprint): what a joining person signs with the link's pair.
Octets message_admission(VueOctets communaute, VueOctets lien, VueOctets membre);

// What comes with an entry besides its bytes.
struct ContexteEntree {
  // The community identifier.
  VueOctets communaute;
  // The community's epoch keys, when the caller holds them.
  std::optional<std::span<const CleEpoque>> cles;
  // True when the caller holds no key of the community.
  bool sans_cles = false;
  // The local clock, in milliseconds since the Unix epoch, when the entry is
  // offered for acceptance the first time: an entry dated more than five
  // minutes after it is refused, so that one future-dated entry cannot push
  // `lastDate` ahead and freeze the registry. None when replaying an entry
  // this device already accepted, which keeps a replay deterministic.
  std::optional<std::int64_t> heure_locale;
};

// Applies one entry to the state, with its signature and its author's blob
// as the relay gave them. On refusal the state is left exactly as it was.
std::expected<void, ErreurRegistre> ajouter_entree_registre(
    RegistreCommunaute& etat, const EntreeRegistre& entree, std::optional<VueOctets> signature,
    std::optional<VueOctets> blob_auteur, const ContexteEntree& contexte);

// One entry of a fetched log.
struct EntreeRecue {
  Octets octets;
  std::optional<Octets> signature;
  std::optional<Octets> blob_auteur;
};

// Replays a whole log from an empty registry, stopping at the first refusal.
// `tetes_acceptees` are the heads of the state this device accepted before
// (empty for a first replay): an entry whose hash equals the head at its
// position was already accepted and is not held against the clock again;
// every other entry is checked against `heure_locale`. An entry that does
// not read is refused as unreadable under its position in the log.
std::expected<RegistreCommunaute, ErreurRegistre> rejouer_registre(
    std::span<const EntreeRecue> journal, VueOctets communaute,
    std::optional<std::span<const CleEpoque>> cles, bool sans_cles,
    std::span<const Empreinte> tetes_acceptees, std::int64_t heure_locale);

// Whether the link a person joined with is anchored in the registry as
// expected: true for an empty registry; for a known link, true without an
// expected head, else whether the head at the link's entry equals it; for an
// unknown link, true only without an expected head and for a non-member.
bool rang_dans_le_registre(const RegistreCommunaute& etat, VueOctets lien,
                           std::optional<VueOctets> tete_attendue, bool deja_membre);

}  // namespace orvath::protocole
