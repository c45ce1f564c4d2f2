#pragma once

// The splitter of a shopping phrase into items: "du lait, des œufs et la
// farine" gives "lait", "œufs", "farine".

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvath::coeur::quotidien {

// The phrase (separator words already replaced by commas) and the position
// of the next piece; pieces are the runs between commas, an empty one
// before a leading comma and after a trailing one included.
struct DecoupeurDArticles {
  explicit DecoupeurDArticles(std::string phrase) : phrase(std::move(phrase)) {}

  std::string phrase;
  std::size_t position = 0;
  bool epuise = false;
};

// The next item: each piece is trimmed at both ends of white space and of
// ".", "!", "?", ";", then loses one leading article ("de l'", "d'", "l'"
// with a straight or typographic apostrophe; "du", "de la", "des", "de",
// "une", "un", "les", "le", "la" followed by white space, in any case);
// empty pieces are skipped. Nothing once the phrase is exhausted.
std::optional<std::string> element_suivant(DecoupeurDArticles& decoupeur);

// Every match of "\s+(?:et|puis|ainsi que)\s+" (any case) becomes ",", then
// the items that `element_suivant` yields.
std::vector<std::string> decouper_articles(std::string_view phrase);

}  // namespace orvath::coeur::quotidien
