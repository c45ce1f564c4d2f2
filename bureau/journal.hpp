#pragma once
// The process-wide log: one logger a target (a module path such as
// "orvath" or "orvath::crochet"), all writing through one sink.
//
// The filter comes from ORVATH_JOURNAL (default "warn"): comma-separated
// directives, each a level alone or a target prefix with an optional "="
// and level, the whole optionally ended by "/" and a pattern that the
// message must match. ORVATH_JOURNAL_STYLE chooses the colours: "always",
// "never", or colours only on a terminal. Lines go to the standard error
// stream, or to the "--journal" file instead, emptied at start. A line
// reads "[LEVEL target] message" with the level padded to five characters;
// the lines of a multi-line message after the first are indented by four
// spaces; lines carry no time stamp.

#include <spdlog/logger.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvath::bureau {

inline constexpr const char* variable_du_filtre = "ORVATH_JOURNAL";
inline constexpr const char* variable_du_style = "ORVATH_JOURNAL_STYLE";

struct DirectiveDuJournal {
  std::optional<std::string> cible;  // prefix; none for every target
  spdlog::level::level_enum niveau = spdlog::level::trace;
};

struct FiltreDuJournal {
  std::vector<DirectiveDuJournal> directives;
  std::optional<std::string> motif;
  std::vector<std::string> erreurs;  // one text an invalid directive

  // The level of a target: that of the longest matching prefix, else that
  // of a directive without target, else nothing passes.
  spdlog::level::level_enum niveau_de(std::string_view cible) const;
};

// Reads a filter text; invalid directives are listed in `erreurs` and
// skipped.
FiltreDuJournal analyser_filtre(std::string_view texte);

enum class StyleDuJournal { automatique, toujours, jamais };

StyleDuJournal style_du_journal(std::optional<std::string_view> texte);

// One line as written, its line feed included.
std::string ligne_du_journal(spdlog::level::level_enum niveau, std::string_view cible,
                             std::string_view message, bool couleurs);

struct ReglagesDuJournal {
  std::optional<std::string> filtre;  // the variable's value, absent when unset
  std::optional<std::string> style;
  std::optional<std::filesystem::path> fichier;  // "--journal"
  int sortie_d_erreur = 2;
};

// The settings from this process's environment and the "--journal" file.
ReglagesDuJournal reglages_du_processus(const std::optional<std::string>& fichier);

// Sets the log up once; later calls replace the sink and the filter (for
// tests). Filter errors are reported on the standard error stream. A
// "--journal" file that cannot be created or opened leaves the lines on the
// standard error stream, without a word.
void installer_journal(const ReglagesDuJournal& reglages);

// The logger of a target, made on first use with the filter's level for
// it. Before `installer_journal`, lines go to the standard error stream at
// the default filter. Safe from any thread.
spdlog::logger& journal(std::string_view cible = "orvath");

}  // namespace orvath::bureau
