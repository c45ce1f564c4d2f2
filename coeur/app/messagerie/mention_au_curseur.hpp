// The composer's mention rules: the query typed after an "@" under the
// cursor, and the text with a chosen mention put in its place. Positions
// and lengths count UTF-16 code units (a character outside the Basic
// Multilingual Plane counts 2).
//
//   auto q = mention_au_curseur("Salut @Zo", 9, {});    // "Zo", 6 to 9
//   auto r = inserer_mention(cle, "Zoé", {q->debut, q->fin}, "Salut @Zo", {});
//   r.texte;  // "Salut @Zoé "
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvath::coeur::messagerie {

// A mention placed in the text being composed: its key ("here",
// "everyone", the person's id text) and where it stands.
struct MentionPlacee {
  std::optional<std::string> cle;
  std::uint64_t debut = 0;
  std::uint64_t longueur = 0;
  friend bool operator==(const MentionPlacee&, const MentionPlacee&) = default;
};

struct RequeteDeMention {
  std::string texte;       // what follows the "@", up to the cursor
  std::uint64_t debut = 0;  // the "@"
  std::uint64_t fin = 0;    // the cursor
  friend bool operator==(const RequeteDeMention&, const RequeteDeMention&) = default;
};

// Looks back from the cursor over at most 33 units: a line feed or
// carriage return met first ends the search; the nearest "@" counts only at
// the start of the text or after a tab, line feed, carriage return, space,
// "(" or no-break space, and not inside a placed mention. None when there is
// no such "@", or when the query starts with a space or holds two spaces in
// a row.
std::optional<RequeteDeMention> mention_au_curseur(std::string_view texte, std::uint64_t curseur,
                                                   const std::vector<MentionPlacee>& placees);

struct TexteAvecMention {
  std::string texte;
  std::uint64_t curseur = 0;
  std::vector<MentionPlacee> mentions;  // ordered by start (stable)
  friend bool operator==(const TexteAvecMention&, const TexteAvecMention&) = default;
};

// The range [debut, fin) replaced by "@here" (key "here"), "@everyone" (key
// "everyone") or "@" and the name with its line feeds turned into spaces,
// followed by a space unless the text after the range starts with one; the
// cursor after that space; the placed mentions after the range shifted,
// those overlapping it dropped, the new one added.
TexteAvecMention inserer_mention(const std::optional<std::string>& cle, std::string_view nom, std::uint64_t debut,
                                 std::uint64_t fin, std::string_view texte, const std::vector<MentionPlacee>& placees);

}  // namespace orvath::coeur::messagerie
