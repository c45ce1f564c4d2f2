#pragma once

// The external ffmpeg program: where it is, how it is started for decoding,
// the probe of a file and the reading of the probe's report.
//
// Inputs are always handed as "file:" and the absolute path, with only the
// "file" protocol allowed on the input: a name that begins with "-" or reads
// as another protocol ("concat:a", "http:...") is only ever a file.
//
//   auto programme = trouver_ffmpeg();
//   auto rapport = sonder_video(*programme, chemin);    // at most 10 s

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvath::bureau::medias {

// The first of: "ffmpeg" beside the running program, "ffmpeg" in each
// absolute entry of PATH (empty and relative entries are skipped),
// "/opt/homebrew/bin/ffmpeg", "/usr/local/bin/ffmpeg" that is a regular file
// (links followed) this user may execute.
std::optional<std::filesystem::path> trouver_ffmpeg();
std::optional<std::filesystem::path> trouver_ffmpeg_parmi(const std::optional<std::filesystem::path>& dossier_du_programme,
                                                          std::optional<std::string_view> variable_path);

// A started child whose standard output (or input) is a pipe of ours.
// Dropping it kills the child (SIGKILL) and waits for it.
class ProcessusEnfant {
 public:
  ProcessusEnfant() = default;
  ProcessusEnfant(pid_t pid, int sortie, int entree, int erreurs)
      : pid_(pid), sortie_(sortie), entree_(entree), erreurs_(erreurs) {}
  ProcessusEnfant(ProcessusEnfant&& autre) noexcept;
  ProcessusEnfant& operator=(ProcessusEnfant&& autre) noexcept;
  ProcessusEnfant(const ProcessusEnfant&) = delete;
  ProcessusEnfant& operator=(const ProcessusEnfant&) = delete;
  ~ProcessusEnfant();

  pid_t pid() const { return pid_; }
  int sortie() const { return sortie_; }    // -1 when not a pipe
  int entree() const { return entree_; }    // -1 when not a pipe
  int erreurs() const { return erreurs_; }  // -1 when not a pipe
  void fermer_entree();
  void fermer_erreurs();
  // Waits for the end; its exit status (or 128 + the signal), or the system
  // error's text.
  std::expected<int, std::string> attendre();
  // Kills it (when still running) and waits.
  void tuer();

 private:
  pid_t pid_ = -1;
  int sortie_ = -1;
  int entree_ = -1;
  int erreurs_ = -1;
};

struct FluxDeLEnfant {
  bool sortie = false;   // a pipe, else /dev/null
  bool entree = false;   // a pipe, else /dev/null
  bool erreurs = false;  // a pipe, else /dev/null
};

// Starts `programme` (a path) with its arguments; the system error's text
// when it cannot start.
std::expected<ProcessusEnfant, std::string> lancer_enfant(const std::filesystem::path& programme,
                                                          const std::vector<std::string>& arguments,
                                                          FluxDeLEnfant flux);

// "file:" and the absolute form of the path.
std::string entree_ffmpeg(const std::filesystem::path& chemin);

// Starts ffmpeg to decode `chemin` from `debut` seconds: "-hide_banner",
// "-loglevel", "error", "-nostdin", "-ss", the start with three decimals,
// "-protocol_whitelist", "file", "-i", the input, then `suite`; standard
// output a pipe. The error "ffmpeg ne démarre pas ({})".
std::expected<ProcessusEnfant, std::string> lancer_ffmpeg_decodage(const std::filesystem::path& programme, double debut,
                                                                   const std::filesystem::path& chemin,
                                                                   const std::vector<std::string>& suite);

// The probe: ffmpeg reads the file's headers and writes its report on its
// standard error stream, which is returned (the exit status is not looked
// at). Killed once `delai` has passed: what it wrote by then is the report.
// The system error's text when it cannot run.
std::expected<std::string, std::string> sonder_video(const std::filesystem::path& programme,
                                                     const std::filesystem::path& chemin,
                                                     std::chrono::milliseconds delai = std::chrono::seconds(10));

// What the report says of the file.
struct RapportFfmpeg {
  double duree = 0.0;
  std::uint32_t largeur = 0;
  std::uint32_t hauteur = 0;
  std::int32_t rotation = 0;
  bool son = false;
  bool operator==(const RapportFfmpeg&) const = default;
};

RapportFfmpeg lire_rapport_ffmpeg(std::string_view rapport);

// The output size of frames: displayed sides (swapped for a quarter turn),
// scaled so the longer is at most 1280, each made even and at least 2.
std::pair<std::uint32_t, std::uint32_t> taille_des_images(std::uint32_t largeur, std::uint32_t hauteur,
                                                           std::int32_t rotation);

}  // namespace orvath::bureau::medias
