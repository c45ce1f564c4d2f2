// Attachment pieces: a file of up to 64 MiB sealed in chunks of 1 MiB under
// a fresh key, and the descriptor that carries that key to the recipients
// inside an end-to-end message.
//
// Chunk i is AES-256-GCM under the file's key with the nonce (0, 0, 0, 0, i
// as 8 bytes big-endian) and the associated data `entete_morceau_piece`
// (count), so a chunk cannot move to another place or into a file of another
// chunk count. Only the ciphertext and tag are kept (16 bytes more than the
// chunk).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "protocole/canon.hpp"
#include "protocole/cle.hpp"
#include "protocole/hachage.hpp"

namespace orvath::protocole {

inline constexpr std::uint64_t taille_max_piece = 64ull * 1024 * 1024;  // inclusive
inline constexpr std::uint64_t taille_morceau_piece = 1024 * 1024;
inline constexpr std::uint64_t morceaux_max_piece = 64;

// max(1, ceil(taille / 1 MiB)): an empty file has one empty chunk.
std::uint64_t nombre_de_morceaux(std::uint64_t taille) noexcept;

// The associated data of every chunk of a file of `nombre` chunks: the
// canonical record ("zerval1-piece", nombre), 29 bytes.
Octets entete_morceau_piece(std::uint64_t nombre);

struct PieceChiffree {
  std::vector<Octets> morceaux;  // sealed chunks, in order
  Cle32 cle;                     // the file's key, fresh for this file
  Empreinte empreinte;           // SHA-256 of the whole plain file
};

// Seals chunk `index` of a file (its plaintext `morceau`, at most 1 MiB)
// into `sortie`, which must hold exactly `morceau.size() + taille_tag`
// bytes; `entete` is `entete_morceau_piece` of the file's chunk count. A
// sender can thus seal each chunk just before sending it, into one reused
// buffer, with the very bytes `chiffrer_piece` gives. False when a size
// does not fit.
bool sceller_morceau_piece(const Cle32& cle, std::uint64_t index, VueOctets entete, VueOctets morceau,
                           std::span<std::uint8_t> sortie);

// Seals a file. The key is drawn first, from the calling thread's source.
// Absent when the file is larger than `taille_max_piece`.
std::optional<PieceChiffree> chiffrer_piece(VueOctets fichier);

// Opens the sealed chunks of a file and checks its digest. Absent when there
// are not 1 to 64 chunks, a chunk is not 16 to 1 MiB + 16 bytes, a chunk does
// not open, or the digest (which must be 32 bytes) differs; nothing of the
// plaintext is released then. The caller also compares the length with the
// descriptor's size.
std::optional<Octets> dechiffrer_piece(std::span<const Octets> morceaux, VueOctets cle,
                                       VueOctets empreinte_attendue);

// The attachment descriptor: a canonical record of exactly six fields.
struct DescripteurPiece {
  std::array<std::uint8_t, 32> identifiant;     // token of the chunks at the relay
  std::array<std::uint8_t, 32> secret_lecture;  // presented to fetch the chunks
  Cle32 cle;                                    // the file's AES-256-GCM key
  Empreinte empreinte;                          // SHA-256 of the plain file
  std::uint64_t taille = 0;                     // at most `taille_max_piece`
  std::uint64_t morceaux = 0;                   // `nombre_de_morceaux` (taille)
};

Octets ecrire_descripteur_piece(const DescripteurPiece& descripteur);

// Absent unless the bytes are exactly six fields of 32, 32, 32, 32, 8 and 8
// bytes, the size is at most 64 MiB and the count matches the size.
std::optional<DescripteurPiece> lire_descripteur_piece(VueOctets octets);

}  // namespace orvath::protocole
