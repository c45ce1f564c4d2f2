// The changes that rewrite stored messages in place after they were sent:
// my edits within their time limit, the deletion of a message, the life
// of a live position (points, stop, expiry), and the merge of message
// records that another of my devices sends.
//
// Every operation runs on the master thread, on the history it is given.
// A message that turns into a tombstone takes its thumbnail file with it
// (through the history's `vignette_retiree`): a message deleted for
// everyone leaves no picture on disk.
//
//   if (auto m = modifier_message(h, id, "nouveau", std::nullopt, maintenant, moi)) ...
//   supprimer_message(h, id, maintenant);
//   const std::size_t changes = fusionner_historique(h, lot, true, moi);
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "coeur/app/messagerie/historique.hpp"

namespace orvath::coeur::messagerie {

inline constexpr double delai_de_modification = 900.0;
inline constexpr double avance_de_point_max = 120.0;

// One kind of history records exchanged between my devices: key text to
// the record's dialect bytes (dates in milliseconds since 1970).
using ElementsHistorique = std::map<std::string, std::vector<std::uint8_t>>;

// Mine, not deleted, without photo or attachment, sent at most 900 s
// before `maintenant`, and read by nobody else yet.
bool peut_modifier(const HistoriqueDesMessages& historique, const MessageStocke& message, const Id16& moi,
                   double maintenant);

// The edit: the text, the mentions (none: no mentions) and the edit date
// replaced, the side copy dropped, the message placed again; a copy of the
// result, or none when the message is unknown or the edit refused.
std::optional<MessageStocke> modifier_message(HistoriqueDesMessages& historique, const Id16& id,
                                              const std::string& texte, std::optional<std::vector<Mention>> mentions,
                                              double maintenant, const Id16& moi);

// Turns the message of `messages` into a tombstone; a live position ends at
// the earliest of `date`, its planned end and an end already recorded.
// Nothing for an unknown id.
void supprimer_message(HistoriqueDesMessages& historique, const Id16& id, double date);

// The stop of a live position by its author: ended at the earlier of its
// planned end and now, its point removed. True when that changed what the
// message shows.
bool arreter_partage_position(HistoriqueDesMessages& historique, const Id16& id, const Id16& auteur,
                              const Id16& conversation, double maintenant);
// A newer point of a live position (at most 120 s ahead of now, strictly
// later than the point shown).
void noter_point_position(HistoriqueDesMessages& historique, const Id16& id, const PointPosition& point,
                          const Id16& auteur, const Id16& conversation, double maintenant);
// Ends the positions whose planned end passed and removes the points of the
// ended ones; their ids.
std::vector<Id16> terminer_positions_expirees(HistoriqueDesMessages& historique, double maintenant);

// The text under which a message whose media was not saved is kept: its
// text and, on a new line, "[Photo non sauvegardée]" or the like.
std::string texte_de_sauvegarde(const MessageStocke& message);

// A "message" element's bytes read back (dates in milliseconds since 1970).
std::expected<MessageStocke, std::string> lire_message_json(std::span<const std::uint8_t> octets);

// Applies "message" elements whatever the history holds: a message cleared
// past is skipped, a deleted one stays deleted, an ended position stays
// ended; side copies not later than the new records dropped; orders rebuilt.
void appliquer_elements_historique(HistoriqueDesMessages& historique, const ElementsHistorique& elements);

// Merges records from another of my devices: unknown ones imported, known
// ones taking a deletion, the attachment the local copy lost, or a later
// edit. The number of messages replaced and added (0: nothing to save).
// `noter_mes_envois`: my new messages count as sent at their own date.
std::size_t fusionner_historique(HistoriqueDesMessages& historique, const std::vector<MessageStocke>& lot,
                                 bool noter_mes_envois, const Id16& moi);

}  // namespace orvath::coeur::messagerie
