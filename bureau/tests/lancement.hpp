#pragma once
// Starts the built programs as a user or the coding agent does: orvath with
// its output in files of a test folder, left running until the test stops
// it; orvath-hook with its event on standard input and its output
// captured. The environment is given whole (PATH is kept from the test's).

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvath::bureau::essai {

const char* programme_orvath();
const char* programme_crochet();

// A started program; killed and reaped when dropped if still running.
class Processus {
 public:
  Processus(pid_t pid, std::filesystem::path sortie, std::filesystem::path erreurs)
      : pid_(pid), sortie_(std::move(sortie)), erreurs_(std::move(erreurs)) {}
  Processus(Processus&& autre) noexcept;
  Processus& operator=(Processus&&) = delete;
  ~Processus();

  pid_t pid() const { return pid_; }
  void signaler(int signal) const;
  // Stops it with SIGSTOP and returns once every thread of it is stopped
  // (the system reports the stop to its parent); false when that is not
  // seen within `delai`. kill() only queues the signal: the stop takes
  // effect when a thread of the program next runs, which on a loaded
  // machine can come after another process has already been served.
  bool geler(std::chrono::milliseconds delai = std::chrono::seconds(10));
  // The raw wait status once it ends within `delai`; nothing otherwise.
  std::optional<int> attendre(std::chrono::milliseconds delai);
  // Waits until its standard error holds `texte`.
  bool attendre_erreurs(std::string_view texte, std::chrono::milliseconds delai = std::chrono::seconds(10)) const;
  std::string sortie() const;
  std::string erreurs() const;

 private:
  pid_t pid_ = -1;
  bool fini_ = false;
  std::filesystem::path sortie_;
  std::filesystem::path erreurs_;
};

// `variables`: "NAME=value" entries; PATH comes from the test unless given.
// `devant`: a command that runs the program (as "unshare -rn"), or none.
Processus lancer_orvath(const std::vector<std::string>& arguments, const std::vector<std::string>& variables,
                        const std::filesystem::path& dossier, std::string_view nom = "orvath",
                        const std::vector<std::string>& devant = {});

// A run of orvath to its end (at most `delai`).
struct Issue {
  bool termine = false;  // by itself, before the limit
  bool signale = false;
  int statut = -1;  // the exit status when not signalled
  std::string sortie;
  std::string erreurs;
  std::chrono::milliseconds duree{0};
};
Issue executer_orvath(const std::vector<std::string>& arguments, const std::vector<std::string>& variables,
                      const std::filesystem::path& dossier, std::chrono::milliseconds delai = std::chrono::seconds(30));

// The hook program under a copy of /bin/sh renamed "kitty" in `dossier`,
// so that its host is known: the event on standard input.
struct IssueDuCrochet {
  bool termine = false;
  int statut = -1;
  std::string sortie;
  std::string erreurs;
  pid_t pid_du_terminal = 0;
};
IssueDuCrochet executer_crochet(std::string_view entree, const std::vector<std::string>& variables,
                                const std::filesystem::path& dossier);
// The copy of /bin/sh that stands for the terminal.
std::filesystem::path terminal_du_crochet(const std::filesystem::path& dossier);

// Waits until the file holds `texte`.
bool attendre_dans_fichier(const std::filesystem::path& fichier, std::string_view texte,
                           std::chrono::milliseconds delai = std::chrono::seconds(10));

}  // namespace orvath::bureau::essai
