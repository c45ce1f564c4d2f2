// The notices that carry a user's action on a conversation to everybody
// who sees it (the peers' verified devices and my own other devices): the
// read mark ("lu"), a reaction ("reaction"), a deletion for everyone
// ("suppression"), an edit ("modification"); the clearing of a
// conversation ("effacement", to my own devices only); the typing signal
// ("ecrit", to the peers only); and the notices of a mention in a note.
//
// Each first changes the local history, then hands the notice to the send
// queue (or sends it at once when no queue runs); the local change stays
// whatever the send does. They run on the master thread.
//
//   co_await envoyer_lu(contexte, conversation);
//   co_await envoyer_reaction(contexte, "👍", message);
#pragma once

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "coeur/app/messagerie/contexte_messagerie.hpp"
#include "coeur/app/messagerie/erreur_messagerie.hpp"
#include "coeur/app/messagerie/mentions_privees.hpp"

namespace orvath::coeur::messagerie {

inline constexpr std::size_t suppressions_recentes_max = messages_supprimes_max;
inline constexpr std::chrono::seconds intervalle_d_ecriture{3};

using ResultatDAvis = std::expected<void, ErreurMessagerie>;

// (date + 978307200) x 1000 truncated toward zero; NaN 0; saturated.
std::int64_t millisecondes_tronquees(double date) noexcept;

// Marks read, as mine, the messages of others newer than my read date
// (oldest first); nothing is recorded or sent when there is none. The
// notice's time is the newest one's date. "Introuvable." when the
// conversation has no peer (the read date stays recorded).
boost::asio::awaitable<ResultatDAvis> envoyer_lu(ContexteMessagerie& contexte, Identifiant16 conversation);

// My reaction toggled (`HistoriqueDesMessages::reagir`), then my reaction
// after the change (empty when none) sent, even when nothing changed.
boost::asio::awaitable<ResultatDAvis> envoyer_reaction(ContexteMessagerie& contexte, std::string texte,
                                                       Identifiant16 message);

// One of my messages deleted for everyone: a tombstone here, its id among
// the recent deletions, the notice sent. Another's message: "Introuvable.".
boost::asio::awaitable<ResultatDAvis> envoyer_suppression(ContexteMessagerie& contexte, Identifiant16 message);

// My message edited (trimmed text, its mentions kept by the rules) within
// the edit rule; the notice carries the new text and its mentions.
// "Introuvable." when the edit is refused or the text is blank.
boost::asio::awaitable<ResultatDAvis> envoyer_modification(ContexteMessagerie& contexte, Identifiant16 message,
                                                           std::string texte,
                                                           std::vector<MentionDeRequete> mentions);

// The desktop host's tasks that call these directly: an edit with no
// mention list (the same edit rule), and a new message written once an
// existing one of mine is deleted for everyone; each error becomes its
// display text.
boost::asio::awaitable<std::expected<void, std::string>> modifier_message_en_fond(ContexteMessagerie& contexte,
                                                                                  Identifiant16 message,
                                                                                  std::string texte);
struct ArgumentsEcriture;
boost::asio::awaitable<std::expected<std::optional<Identifiant16>, std::string>> ecrire_apres_suppression(
    ContexteMessagerie& contexte, Identifiant16 existant, ArgumentsEcriture nouveau);

// The conversation cleared up to now here and on my other devices.
boost::asio::awaitable<ResultatDAvis> effacer_conversation(ContexteMessagerie& contexte, Identifiant16 conversation);

// The typing signal, at most once every 3 seconds for a conversation; to
// the peers' devices only; nothing is reported.
boost::asio::awaitable<void> envoyer_ecriture(ContexteMessagerie& contexte, Identifiant16 conversation);

// A person mentioned in a note of a shared space.
struct AvisDeMention {
  std::string nom;     // the person who mentioned
  std::string espace;  // the space's name
  Identifiant16 mentionne{};
};
// For each notice whose person is a contact, the text "{nom} vous a
// mentionné·e dans une note de l'espace « {espace} »." written to them.
boost::asio::awaitable<void> envoyer_avis_de_mention(ContexteMessagerie& contexte, std::vector<AvisDeMention> avis);

}  // namespace orvath::coeur::messagerie
