#pragma once

// Splitting of a shell command line into simple commands, words and
// redirections, for the plain subset of the shell language that can be read
// without running anything. A line that uses anything else (expansions,
// substitutions, groupings, here-documents, process substitution, comments,
// escapes, control characters) is refused as a whole: its callers then
// treat it as a command they cannot judge.
//
// The split follows the shell byte for byte: an ASCII metacharacter acts
// whatever follows it (a combining mark does not hide a quote or a ";"),
// and every other byte is word text. A descriptor number before "<" or ">"
// is made of unquoted ASCII digits only, as the shell reads it.

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orvath::coeur::claude_code {

// A redirection target and the index of the simple command it belongs to
// (the number of commands finished before it).
struct CibleDeRedirection {
  std::string cible;
  std::size_t commande = 0;
  friend bool operator==(const CibleDeRedirection&, const CibleDeRedirection&) = default;
};

struct CommandeDecoupee {
  // The simple commands in order, each a list of words, quotes removed.
  std::vector<std::vector<std::string>> commandes;
  std::vector<CibleDeRedirection> cibles_de_sortie;
  std::vector<CibleDeRedirection> cibles_d_entree;
  // For each command, the positions of its words that hold an unquoted
  // "*", "?" or "[" (the shell would replace them by file names).
  std::vector<std::set<std::size_t>> motifs;
};

// The structure of the line, or nothing when the line is refused.
std::optional<CommandeDecoupee> decouper_commande_shell(std::string_view texte);

// At most two pieces: occurrences of `caractere` at the start are skipped,
// the text is cut at the next one; an empty rest is left out. "a=b=c" gives
// "a" and "b=c"; "=x" gives "x"; "a=" gives "a"; "" gives nothing.
std::vector<std::string_view> couper_au_premier(std::string_view texte, char caractere);

// The first character is "0" to "9" or another character with a Unicode
// numeric value; false for an empty text.
bool commence_par_un_chiffre(std::string_view texte);

}  // namespace orvath::coeur::claude_code
