#pragma once
// Crash reports: the list of files that receive a crash block, the crash
// hook, and the program's own way to fail at once (`paniquer`).
//
// A crash block, appended to each listed file (its folder created when
// missing): the local time "%Y-%m-%d %H:%M:%S", " plantage : panique « ",
// the message, " » à ", file:line:column, ", fil « ", the thread's name
// ("main" for the first thread), " », ", the product and its version, a
// line feed, then a " trace :" section with the call stack and an
// " adresses (module+décalage) :" section, one frame a line.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace orvath::bureau {

// The crash-report files: the program's log file (when there is one), then
// the "--journal" file (when given).
std::vector<std::filesystem::path> liste_de_plantage(const std::optional<std::filesystem::path>& journal_du_programme,
                                                     const std::optional<std::string>& fichier_journal);

// Sets the process-wide list once; later calls are ignored. Returns whether
// this call set it.
bool fixer_fichiers_de_plantage(std::vector<std::filesystem::path> fichiers);

// The list, or nothing before it is set.
const std::vector<std::filesystem::path>* fichiers_de_plantage();

// Where a failure happened.
struct LieuDePlantage {
  std::string fichier;
  std::uint32_t ligne = 0;
  std::uint32_t colonne = 0;
};

// The crash block's first line, without its line feed.
std::string entete_de_plantage(std::string_view horodatage, std::string_view message, const LieuDePlantage& lieu,
                               std::string_view fil);

// Appends one crash block to each of `fichiers`; a file that cannot be
// opened or written is skipped.
void rapport_de_plantage(const std::vector<std::filesystem::path>& fichiers, std::string_view message,
                         const LieuDePlantage& lieu);

// Installs the crash hook: a failure of the program (`paniquer`, an
// exception that nobody catches, or a fatal signal such as the abort of a
// fatal error) first writes its block into the listed files, then goes on
// as it would have without the hook (the previous handler, then the end of
// the process with a failure status).
void installer_crochet_de_plantage();

// Ends the process through the crash path: the block, the message on the
// standard error stream, then abort.
[[noreturn]] void paniquer(std::string_view message,
                           std::source_location lieu = std::source_location::current()) noexcept;

}  // namespace orvath::bureau
