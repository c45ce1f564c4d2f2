#pragma once
// Closing the two loops of a received envelope: the relay keeps it until
// its rank is acknowledged (`accuser_rangs`), and the journal keeps its
// content until the application has applied it and its announcement is
// settled (`enregistrer_recus`, which prunes the registry and releases the
// journal files no longer needed).

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <cstdint>
#include <span>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "coeur/messagerie/contexte_de_reception.hpp"

namespace orvath::coeur::messagerie {

inline constexpr std::size_t accuses_par_requete = 1000;
inline constexpr double duree_d_annonce = 3600.0;       // a pending announcement then counts as done
inline constexpr double duree_des_traitees = 172800.0;  // finished handled entries, and extension lists
inline constexpr std::size_t traitees_max = 5000;
inline constexpr double duree_des_annonces = 259200.0;  // announced-before identifiers
inline constexpr double age_du_balayage = 86400.0;      // unreferenced journal files

// Sends the ranks awaiting acknowledgement, smallest first, at most 1000 a
// request (negative ranks, those of replayed envelopes, are never sent but
// leave the list all the same), and removes them once the relay took them.
// True when nothing is left to acknowledge; false when the registry or the
// relay failed (the ranks stay for the next run). Runs one at a time.
boost::asio::awaitable<bool> accuser_rangs(ContexteDeReception& contexte);

// Prunes the record at `maintenant` (seconds since 2001): announcements
// pending or reserved for over an hour become done; applied entries whose
// announcement is settled release their journal; finished entries no
// longer awaiting acknowledgement are forgotten after two days, or
// smallest ranks first beyond 5000; old extension marks, announced
// identifiers and an expired lease go. Answers the released ranks, sorted.
std::vector<std::int64_t> elaguer_registre(EtatDeReception& registre, double maintenant);

// Deletes the journal files of the ranks; failures are ignored.
void supprimer_enveloppes_recues(const RegistreDeReception& registre, std::span<const std::int64_t> rangs);

// After the application applied received contents (their ranks in the
// context's `rangs_appliques`): marks those entries applied, prunes, and
// deletes the released journal files and the unreferenced ones older than
// a day. The ranks it took leave the set even when the pruning failed.
boost::asio::awaitable<void> enregistrer_recus(ContexteDeReception& contexte);

}  // namespace orvath::coeur::messagerie
