// Mentions of private messages: the rules that a mention must meet against
// its text, the cleaning of the mentions a composer sends with a new text,
// and the conversions between the stored form (a 16-byte author id), the
// wire form (the 32-byte key every device computes) and back.
//
// Positions count UTF-16 code units of the text (a character outside the
// Basic Multilingual Plane counts 2).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "coeur/app/messagerie/etat_messagerie.hpp"

namespace orvath::coeur::messagerie {

struct IndexDesIdentites;

inline constexpr std::uint64_t longueur_de_mention_max = 120;
inline constexpr std::size_t mentions_envoyees_max = 100;

// A mention as the composer sends it: `cible` should be the UUID text of
// an author id.
struct MentionDeRequete {
  std::string cible;
  std::uint64_t debut = 0;
  std::uint64_t longueur = 0;
  friend bool operator==(const MentionDeRequete&, const MentionDeRequete&) = default;
};

// The number of UTF-16 code units of UTF-8 text (an invalid sequence
// counts as one replacement character).
std::size_t unites_utf16(std::string_view texte);

// The mentions that hold against the text, sorted by start (stable): a
// length of 2 to 120, inside the text, starting on "@", not overlapping
// the previous kept one, and reading exactly "@everyone" or "@here" for
// those targets.
std::vector<Mention> valider_mentions(std::vector<Mention> mentions, std::string_view texte);

// The composer's mentions whose target is the UUID text of one of `membres`.
std::vector<MentionDeRequete> mentions_de_membres(const std::vector<MentionDeRequete>& mentions,
                                                  const std::vector<Identifiant16>& membres);
// The text without its leading and trailing white space (Unicode
// White_Space), and the mentions shifted by the removed leading part and
// kept by the rules; stored with their 16-byte target.
std::pair<std::string, std::vector<Mention>> preparer_texte_et_mentions(std::string_view texte,
                                                                        const std::vector<MentionDeRequete>& mentions);

// The wire mention list of a stored message (the persons' keys; everyone,
// here and roles are not carried), at most 100 entries; empty bytes when
// no mention survives.
Octets encoder_mentions(const EtatMessagerie& etat, const MessageStocke& message);
// The stored mentions of a received text from the wire list: persons by
// their author id, checked by the rules; none when nothing survives.
std::optional<std::vector<Mention>> mentions_recues(protocole::VueOctets liste, std::string_view texte,
                                                    const IndexDesIdentites& index);

}  // namespace orvath::coeur::messagerie
