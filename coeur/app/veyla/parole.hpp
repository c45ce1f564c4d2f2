// Text helpers of the assistant's voice: preparing a written answer for
// speech, and finding the request spoken after the wake word.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvath::coeur::veyla {

// The text made ready to be read aloud; cannot fail. In this order, over the
// whole text: quoted lines that begin with "› " become a space; fenced code
// blocks (from ``` to the next ``` or the end) become a space; web links
// (http:// or https:// up to the next white space) become a space; list,
// heading and quotation marks at the start of lines are removed; emphasis
// marks ("**", "__", back-quotes, and a "*" that opens or closes a word) are
// removed; every run of white space becomes one space. Tabs and Unicode
// space separators are then trimmed from both ends. Invalid UTF-8 sequences
// are read as U+FFFD.
std::string texte_pour_la_parole(std::string_view texte);

// The request spoken after the assistant's name at the start of `texte`,
// case-insensitively, past leading punctuation and an optional greeting
// ("ok", "dis", "salut", ...): the rest of the text with its leading white
// space removed and its first character in upper case, an empty text when
// nothing follows the name. Nothing when the text does not begin with the
// name (a letter or digit right after it does not count), or when the
// pattern cannot be compiled or run.
std::optional<std::string> demande_apres_mot_d_appel(std::string_view texte);

}  // namespace orvath::coeur::veyla
