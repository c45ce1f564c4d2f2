#pragma once
// The builders of sample messages and conversations: a message with a
// content, a text message, a reaction, a private conversation from rows, a
// group, and the test that shows a text as large emoji.
//
//   FabriqueExemple f{etat, maintenant};
//   std::vector<MessageExemple> liste;
//   message_texte_exemple(f, liste, "Odile Vasseur", "Tu rentres ?", 30);
//
// Each message takes the state's next identifier when it is made; its date
// is `maintenant` minus its age.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bureau/exemple/etat_exemple.hpp"

namespace orvath::bureau::exemple {

// What the builders draw on: the state's counter and the build's clock
// (seconds since 1970 UTC).
struct FabriqueExemple {
  EtatExemple& etat;
  std::int64_t maintenant = 0;
};

// `maintenant` minus `minutes` x 60 seconds truncated toward zero (a
// not-a-number age counts 0, a huge one saturates).
std::int64_t date_a_l_age(std::int64_t maintenant, double minutes) noexcept;

// The user's own author texts: exactly "Aurel" or "Vous".
bool auteur_est_moi(std::string_view auteur) noexcept;

// Appends a message (next identifier, the date at that age, the author's
// portrait — the user's for the user's own — delivery state 3 for the
// user's own and none otherwise) and answers it.
MessageExemple& message_exemple(FabriqueExemple& f, std::vector<MessageExemple>& liste, std::string_view auteur,
                                ContenuDeMessage contenu, double age_minutes);

// The same with a text: large emoji when `est_grand_emoji`, else a text.
MessageExemple& message_texte_exemple(FabriqueExemple& f, std::vector<MessageExemple>& liste,
                                      std::string_view auteur, std::string_view texte, double age_minutes);

// A text of 1 to 16 characters (white space aside), each U+FE0F, U+200D,
// in U+1F000..U+1FAFF or in U+2600..U+27BF.
bool est_grand_emoji(std::string_view texte) noexcept;

// The reaction with its reacting names: "Vous" when own; then, unless own
// with a count of 1, "Odile Vasseur"; then, when not own with a count of 2
// or more, "Éloi Marchand".
ReactionExemple reaction_exemple(std::string_view emoji, std::uint64_t nombre, bool de_moi);

// The quote of a reply to `cite`: "Vous" for the user's own message, its
// content's preview and its identifier.
CitationExemple citation_de(const MessageExemple& cite);

// One row of a private conversation: age in minutes, the user's own, text.
struct LigneExemple {
  double age = 0;
  bool de_moi = false;
  std::string_view texte;
};

// A private conversation from its rows, sorted by date (stable). With
// `non_lu`, the messages after the user's last one are unread; otherwise
// all are read. Its identifier is taken after its messages'.
ConversationExemple conversation_privee_exemple(FabriqueExemple& f, std::string_view nom,
                                                std::span<const LigneExemple> lignes, bool non_lu);

// A group: its identifier first, then the names and the messages as given.
ConversationExemple groupe_exemple(FabriqueExemple& f, std::string_view nom, std::vector<std::string> membres,
                                   std::vector<MessageExemple> messages, std::uint64_t lus);

// Sorts messages by date, keeping the order of equal dates.
void trier_par_date(std::vector<MessageExemple>& messages);

}  // namespace orvath::bureau::exemple
