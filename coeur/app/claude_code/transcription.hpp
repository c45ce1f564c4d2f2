#pragma once

// Reading the agent's transcripts: JSON Lines files, one JSON object a
// line, that grow without bound. No file is ever read whole: every reader
// takes a bounded number of bytes from the start or from the end.
//
// Everything here blocks on the file system and runs off the master
// thread; nothing reports an error or writes to the log: what cannot be
// read gives fewer lines, fewer entries or nothing.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "donnees/foundation_json/valeur.hpp"

namespace orvath::coeur::claude_code {

// The user's words of one "user" line.
struct EntreeUtilisateur {
  std::string id;
  std::optional<double> date;  // seconds since 1970-01-01T00:00:00 UTC
  std::string texte;
  friend bool operator==(const EntreeUtilisateur&, const EntreeUtilisateur&) = default;
};

// One text part of an "assistant" line, whole and untrimmed.
struct EntreeClaude {
  std::string id;
  std::optional<double> date;
  std::string texte;
  friend bool operator==(const EntreeClaude&, const EntreeClaude&) = default;
};

// One tool use: the tool's name and the one-line summary of its input.
struct EntreeOutil {
  std::string id;
  std::string nom;
  std::string detail;
  friend bool operator==(const EntreeOutil&, const EntreeOutil&) = default;
};

// One tool result, its text cut to 400 user-perceived characters.
struct EntreeResultat {
  std::string id;
  std::string texte;
  bool erreur = false;
  friend bool operator==(const EntreeResultat&, const EntreeResultat&) = default;
};

using EntreeConversation = std::variant<EntreeUtilisateur, EntreeClaude, EntreeOutil, EntreeResultat>;

struct ConversationLue {
  std::vector<EntreeConversation> entrees;  // in file order
  bool tronquee = false;                    // the file is longer than the limit read
};

// The value of the last member named `cle` of an object, or nothing (also
// for a value that is not an object). A line read from a transcript is a
// general JSON text: of a repeated key the last one counts.
const donnees::Valeur* membre(const donnees::Valeur& objet, std::string_view cle);
// The member as a text, or nothing when absent or of another kind.
std::optional<std::string_view> membre_texte(const donnees::Valeur& objet, std::string_view cle);
// The member is the boolean true.
bool membre_vrai(const donnees::Valeur& objet, std::string_view cle);

// The JSON objects of the lines read, in file order: at most `limite` bytes
// from the start, or the last `limite` bytes. A line that may have been cut
// by the limit is dropped (from the end: the first line whenever reading
// did not start at 0; from the start: the last line when exactly `limite`
// bytes were read and they do not end with a line feed). Empty lines,
// lines that are not JSON and JSON values that are not objects are passed
// over.
std::vector<donnees::Valeur> lire_lignes_jsonl(const std::string& chemin, bool depuis_la_fin,
                                                std::uint64_t limite);

// The conversation from the last `limite` bytes of the transcript;
// `tronquee` when the file is longer than that.
ConversationLue lire_conversation(const std::string& chemin, std::uint64_t limite);

// The conversation entries of transcript lines, in order. A line without a
// text "uuid" gets a fresh random version-4 UUID (drawn from the calling
// thread's random source) as its id.
std::vector<EntreeConversation> entrees_de_conversation(std::span<const donnees::Valeur> lignes);

// The user's own words in a "user" line: its message content (a text, or
// the texts of its text parts joined by line feeds), trimmed; nothing for
// meta and compact-summary lines, for an empty text and for the texts the
// agent writes itself ("<command-", "<local-command", "<system-reminder>",
// "[Request interrupted").
std::optional<std::string> mots_de_l_utilisateur(const donnees::Valeur& ligne);

// The one-line summary of a tool's input: the first non-empty line of the
// first non-empty text among "file_path", "command", "pattern", "path",
// "url", "query", "description", "prompt" and "subject", cut to 200
// user-perceived characters; empty when there is none.
std::string detail_d_outil(const donnees::Valeur& entree);

// A transcript timestamp, YYYY-MM-DDTHH:MM:SS, an optional fraction, then
// "Z" or "+HH:MM"/"-HH:MM", as seconds since 1970-01-01T00:00:00 UTC. The
// day is checked only against 1 to 31 and runs on into the next month; a
// leap second reads.
std::optional<double> lire_horodatage(std::string_view texte);

// The text of the last answer of the main conversation that has words in
// it, trimmed, from the last 1,000,000 bytes of the transcript; nothing
// when there is none or the file cannot be read.
std::optional<std::string> dernier_texte_assistant(const std::string& chemin);

}  // namespace orvath::coeur::claude_code
