#pragma once
// Crash records: the list of files that receive one, the crash hook, and
// the program's own way to fail at once (`paniquer`).
//
// A record, appended to each listed file:
//
//   {date} plantage : panique « {message} » à {fichier}:{ligne}:{colonne}, fil « {fil} », Orvath 20261210.1 (1.0.0) (linux x86_64)
//   {date} trace :
//     0: 0x55d0c0a1b2c3 orvath::bureau::paniquer(...)+0x4f
//   ...
//   {date} adresses (module+décalage) :
//     0: 0x55d0c0a1b2c3 orvath+0x1b2c3
//   ...
//
// with the local time "%Y-%m-%d %H:%M:%S", the message prepared as
// `preparer_message_de_plantage` says, and at most 200 frames. Folders are
// created 0700 and files 0600.
//
// Three failures write a record, once per process: `paniquer`, an
// exception that nobody catches, and a fatal signal (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT). The signal path only makes async-signal-safe
// calls: it writes into a buffer set aside at installation, through the
// descriptors opened then, resolves modules from the table of loaded
// objects taken then, and reads the local time with the time zone offset of
// that moment; its trace shows addresses without symbol names.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace orvath::bureau {

// The crash-record files: the program's log file (when there is one), then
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

inline constexpr std::size_t cadres_max_de_plantage = 200;
inline constexpr std::size_t caracteres_max_du_message = 500;

// The message as a record shows it: a text holding "byte index " or
// beginning with "begin <= end" is cut before its first backquote; at most
// 500 characters (Unicode scalar values), "…" added when some were dropped;
// each line feed and carriage return becomes a space.
std::string preparer_message_de_plantage(std::string_view message);

// The calling thread's name in a record: the name it was started with,
// else "main" for the first thread, else "ThreadId(N)" with the thread's
// number in the process.
std::string nom_du_fil_pour_plantage();

// The record's first line, without its line feed.
std::string entete_de_plantage(std::string_view horodatage, std::string_view message, const LieuDePlantage& lieu,
                               std::string_view fil);

// Appends one record of the calling thread to each of `fichiers` (folders
// created 0700, files 0600); a file that cannot be opened or written is
// skipped. The message is prepared here.
void rapport_de_plantage(const std::vector<std::filesystem::path>& fichiers, std::string_view message,
                         const LieuDePlantage& lieu);

// Installs the crash hook: a failure of the program first writes its
// record into the listed files, then goes on as it would have without the
// hook (the previous handler, then the end of the process with a failure
// status). Opens the listed files for the signal path, so the list is set
// before.
void installer_crochet_de_plantage();

// Ends the process through the crash path: the record, the message on the
// standard error stream, then abort.
[[noreturn]] void paniquer(std::string_view message,
                           std::source_location lieu = std::source_location::current()) noexcept;

}  // namespace orvath::bureau
