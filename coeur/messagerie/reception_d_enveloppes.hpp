#pragma once
// The opening of received envelopes. Every envelope is opened inside a
// registry transaction: the ratchet step opens it with the sessions the
// registry holds, the opened content is written to a sealed journal file
// of the registry folder ("recus/{rank}"), the journal folder is forced to
// disk, and only then is the registry written with the envelope's rank
// handled and due for acknowledgement. The content is applied later from
// the journal; a crash anywhere loses nothing and applies nothing twice:
// an envelope the registry does not record comes back from the relay, and
// one it records is never opened again.
//
// Journal record (dialect object, keys in this order): "rank" integer,
// "senderIdentity", "senderDevice", "session" (Base64), "content" (Base64
// of the content's canonical record), "date" (seconds since 2001).

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "coeur/messagerie/contexte_de_reception.hpp"

namespace orvath::coeur::messagerie {

// What one batch adds to its caller's lists.
struct SortieDeReception {
  std::vector<EnveloppeOuverte> ouvertes;
  std::vector<std::int64_t> rangs_ouverts;  // in the order of `ouvertes`
  std::vector<EnveloppeEnEchec> echecs;
  // Number of outcomes dealt with (every outcome counts).
  std::uint64_t examinees = 0;
};

// Opens one envelope inside a registry transaction (`registre` is the
// transaction's working copy); `bail_ailleurs` is the transaction's lease
// flag. The journal file is written here; the registry by the caller.
IssueDOuverture ouvrir_enveloppe_recue(EtatDeReception& registre, const ContexteDeReception& contexte,
                                       const relais::EntreeDeBoite& entree, const VerificateurDEnvoyeur& expediteurs,
                                       bool bail_ailleurs);

// Opens fetched envelopes in the relay's order, `taille_de_lot` per
// registry transaction (0 counts as 1); a transaction ends early after the
// first failure, which goes to the failure hook; when the hook took the
// envelope, its rank is recorded as handled so that the relay may drop it.
// Stops at the first transaction that fails (lock, load or write): the
// envelopes not recorded come back with a later fetch. Answers the number
// of envelopes dealt with.
boost::asio::awaitable<std::size_t> traiter_enveloppes_relevees(ContexteDeReception& contexte,
                                                               std::span<const relais::EntreeDeBoite> entrees,
                                                               const VerificateurDEnvoyeur& expediteurs,
                                                               SortieDeReception& sortie, std::size_t taille_de_lot);

// An envelope pushed over the direct connection.
struct CourrierPousse {
  protocole::Octets enveloppe;
  std::int64_t rang = 0;
  bool ephemere = false;
  bool sonne = false;
};

// The failures of an ephemeral pushed envelope, which has no rank to keep.
struct ErreurDEphemere {
  enum class Genre : std::uint8_t { Ouverture, DejaRecu, TropDeSauts, Registre };
  Genre genre = Genre::Ouverture;
  std::optional<ErreurDeSession> erreur;  // for `Ouverture`
  std::string texte;                      // for `Registre`
};

// A non-ephemeral envelope goes through the batch path as a batch of one
// (its deposit date taken as now): the opened envelope, or nothing. An
// ephemeral one is opened in one transaction that keeps only its session
// change: no journal file, no handled entry, no acknowledgement.
boost::asio::awaitable<std::expected<std::optional<EnveloppeOuverte>, ErreurDEphemere>> ouvrir_enveloppe_seule(
    ContexteDeReception& contexte, CourrierPousse courrier, const VerificateurDEnvoyeur& expediteurs);

// Writes the journal record of a rank (sealed, atomically and durably);
// the registry must record the rank only after it. Blocking.
std::expected<void, std::string> ecrire_enveloppe_recue(const RegistreDeReception& registre, std::int64_t rang,
                                                       const EnveloppeOuverte& enveloppe, double date);

// The journal record of a rank, or nothing when it is missing or does not
// open or read. Blocking: reads one file.
std::optional<EnveloppeOuverte> lire_enveloppe_recue(const RegistreDeReception& registre, std::int64_t rang);

// The journal file's path relative to the registry folder: "recus/{rank}".
std::string chemin_du_journal(std::int64_t rang);

// Forces a folder's entries to disk (fsync, repeated when interrupted);
// failures are ignored.
void synchroniser_dossier(const std::filesystem::path& chemin);

}  // namespace orvath::coeur::messagerie
