#pragma once
// The attachment routes: announce an attachment, upload its sealed chunks,
// read them back, acknowledge the receipt and delete it; and the whole
// download of an attachment from its descriptor.
//
// Attachments never travel inside envelopes: the relay keeps their sealed
// chunks (protocole/piece.hpp) and only the descriptor goes end to end.
// Every route is one `requete_relais_scellee` without a time-out of its own;
// only the receipt is signed, with the reader's mailbox access. A successful
// answer lacking what a route reads gives `Illisible`.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "coeur/relais/client.hpp"
#include "coeur/relais/erreur_du_relais.hpp"
#include "protocole/canon.hpp"
#include "protocole/piece.hpp"

namespace orvath::coeur::relais {

// What the relay gives for an announced attachment: its identifier (which
// becomes the descriptor's) and the write token that authorises the chunk
// uploads and the deletion. Both are kept as the relay sent them.
struct PieceAnnoncee {
  protocole::Octets numero;
  protocole::Octets ecriture;

  friend bool operator==(const PieceAnnoncee&, const PieceAnnoncee&) = default;
};

// The expected-reader entries of an announcement: the Base64 texts of the
// SHA-256 of the canonical record ("zerval1-piece-attendue", lecture,
// reader value), sorted by their bytes, without duplicates.
std::vector<std::string> entrees_attendues(protocole::VueOctets lecture,
                                           std::span<const protocole::Octets> lecteurs);

// Announces an attachment of `morceaux` chunks for the mailbox `boite`
// (with one of its tokens `jeton`). `lecture` is the read token the sender
// drew for it; `heures`, when given, its lifetime at the relay.
boost::asio::awaitable<std::expected<PieceAnnoncee, ErreurDuRelais>> annoncer_piece(
    const ClientRelais& client, protocole::VueOctets boite, protocole::VueOctets jeton,
    std::span<const protocole::Octets> lecteurs, protocole::VueOctets lecture, std::uint64_t morceaux,
    std::optional<std::int64_t> heures = std::nullopt);

// The JSON body of a chunk upload, written directly: the canonical text of
// {"donnees", "ecriture", "morceau", "numero"} with the bytes in Base64.
std::string corps_de_morceau(protocole::VueOctets morceau, protocole::VueOctets numero,
                             protocole::VueOctets ecriture, std::uint64_t index);
// The same text written into `json`, whose content it replaces and whose
// memory it reuses from one chunk to the next.
void ecrire_corps_de_morceau(std::string& json, protocole::VueOctets morceau, protocole::VueOctets numero,
                             protocole::VueOctets ecriture, std::uint64_t index);

// Uploads chunk `index` (ciphertext and tag, as stored).
boost::asio::awaitable<std::expected<void, ErreurDuRelais>> deposer_morceau_de_piece(
    const ClientRelais& client, protocole::VueOctets morceau, const PieceAnnoncee& piece, std::uint64_t index);

// Reads the stored chunk `index`.
boost::asio::awaitable<std::expected<protocole::Octets, ErreurDuRelais>> lire_piece(
    const ClientRelais& client, protocole::VueOctets numero, protocole::VueOctets lecture, std::uint64_t index);

// Tells the relay that the reader holding `acces` has the attachment.
boost::asio::awaitable<std::expected<void, ErreurDuRelais>> accuser_piece(const ClientRelais& client,
                                                                          protocole::VueOctets numero,
                                                                          protocole::VueOctets lecture,
                                                                          const AccesBoite& acces);

// Deletes the attachment with its write token.
boost::asio::awaitable<std::expected<void, ErreurDuRelais>> supprimer_piece(const ClientRelais& client,
                                                                            const PieceAnnoncee& piece);

// Downloads, opens and checks a whole attachment, then acknowledges it with
// `acces` (a failed receipt is dropped: the plaintext is still returned).
//
// The descriptor is checked before any request: its chunk count must be 1
// to 64 and match its size, which must be at most 64 MiB; otherwise
// `Illisible` and nothing is read. Chunks are read one after another; each
// one is checked (16 bytes to 1 MiB + 16, and no more plaintext than the
// size announces) and opened while the next one is read, so a hostile relay
// or descriptor cannot make the reader gather more than the announced size
// and one chunk. The first failure in chunk order ends the download: a
// failed read with its error; a chunk that is too long or does not open, or
// a digest or size mismatch, with `Illisible`; and no receipt is sent.
//
// Like `deposer_piece`, it runs part of its work on its own runtime while
// its requests are in flight: that runtime must be run by one thread.
boost::asio::awaitable<std::expected<protocole::Octets, ErreurDuRelais>> telecharger_piece(
    const ClientRelais& client, const protocole::DescripteurPiece& descripteur, const AccesBoite& acces);

// The sender's whole side: seals `fichier`, announces it with a fresh read
// token, uploads every chunk in order (one request at a time, the next
// chunk sealed while the current one is in flight), and answers the
// descriptor to send to the readers with the write token kept for a later
// deletion. A file over 64 MiB is `Invalide` "pièce trop lourde" before any
// request. The runtime it runs on must be run by one thread.
struct PieceDeposee {
  protocole::DescripteurPiece descripteur;
  PieceAnnoncee annoncee;
};
boost::asio::awaitable<std::expected<PieceDeposee, ErreurDuRelais>> deposer_piece(
    const ClientRelais& client, protocole::VueOctets boite, protocole::VueOctets jeton,
    std::span<const protocole::Octets> lecteurs, protocole::VueOctets fichier,
    std::optional<std::int64_t> heures = std::nullopt);

}  // namespace orvath::coeur::relais
