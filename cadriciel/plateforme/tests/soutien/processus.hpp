#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvath::cadriciel::plateforme::essais {

// A child program of a test (xwininfo, xdotool, xclip, Xvfb) with its
// standard output read through a pipe. The child gets DISPLAY when given.
class Processus {
 public:
  // Starts `arguments[0]` found on PATH; none when it can not start.
  static std::optional<Processus> lancer(const std::vector<std::string>& arguments,
                                         const std::optional<std::string>& affichage,
                                         std::optional<std::string> entree = {});
  Processus(Processus&&) noexcept;
  Processus& operator=(Processus&&) = delete;
  ~Processus();

  // Reads what is there and reaps the child when it ended; true once ended.
  bool termine();
  // Calls `pendant` (a turn of the event loop) until the child ends or the
  // delay passes; the exit status, or none on time-out (the child is then
  // killed).
  std::optional<int> attendre(std::chrono::milliseconds delai, const std::function<void()>& pendant = {});
  const std::string& sortie() const { return sortie_; }
  pid_t pid() const { return pid_; }

 private:
  Processus() = default;
  void lire();
  pid_t pid_ = -1;
  int sortie_fd_ = -1;
  std::optional<int> statut_;
  std::string sortie_;
};

// Runs a command to its end (at most 10 s): exit status and output.
struct Resultat {
  int statut = -1;
  std::string sortie;
};
Resultat executer(const std::vector<std::string>& arguments, const std::optional<std::string>& affichage);

}  // namespace orvath::cadriciel::plateforme::essais
