#pragma once
// One `orvath-pilote` process spoken to through its standard input and
// output (the tests and the benchmarks of several devices use it).

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/soutien/chemins.hpp"

extern char** environ;

namespace orvath::pilote::essais {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// One started driver; killed and reaped when dropped.
class Pilote {
 public:
  Pilote(const std::vector<std::string>& arguments, const std::vector<std::string>& variables,
         const fs::path& erreurs) {
    int entree[2], sortie[2];
    if (pipe2(entree, O_CLOEXEC) != 0 || pipe2(sortie, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, entree[0], 0);
    posix_spawn_file_actions_adddup2(&actions, sortie[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, erreurs.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    std::vector<std::string> args{orvath::essais::programme_pilote()};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = variables;
    for (char** e = environ; *e; ++e) {
      if (std::string_view(*e).starts_with("PATH=")) env.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (posix_spawn(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(entree[0]);
    close(sortie[1]);
    entree_ = entree[1];
    sortie_ = sortie[0];
  }
  Pilote(const Pilote&) = delete;
  Pilote& operator=(const Pilote&) = delete;
  ~Pilote() {
    if (pid_ > 0) tuer();
    if (entree_ >= 0) close(entree_);
    if (sortie_ >= 0) close(sortie_);
  }

  // The next line of its standard output, waiting at most `delai`.
  std::optional<std::string> ligne(std::chrono::milliseconds delai = 60s) {
    const auto fin = std::chrono::steady_clock::now() + delai;
    for (;;) {
      if (const auto p = tampon_.find('\n'); p != std::string::npos) {
        std::string l = tampon_.substr(0, p);
        tampon_.erase(0, p + 1);
        return l;
      }
      const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(fin - std::chrono::steady_clock::now());
      if (reste.count() <= 0) return std::nullopt;
      pollfd p{sortie_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(reste.count())) <= 0) continue;
      char t[4096];
      const ssize_t n = ::read(sortie_, t, sizeof t);
      if (n <= 0) return std::nullopt;
      tampon_.append(t, static_cast<std::size_t>(n));
    }
  }

  // One bridge request; its answer line.
  std::string requete(std::string_view nom, std::string_view arguments = "{}") {
    const std::string l = R"({"nom":")" + std::string(nom) + R"(","arguments":)" + std::string(arguments) + "}\n";
    if (::write(entree_, l.data(), l.size()) != static_cast<ssize_t>(l.size())) return {};
    return ligne().value_or("");
  }

  void tuer() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int etat = 0;
    ::waitpid(pid_, &etat, 0);
    pid_ = -1;
  }
  // Closes its input: it stops its core and exits; the exit status.
  int arreter() {
    if (entree_ >= 0) close(entree_);
    entree_ = -1;
    int etat = 0;
    ::waitpid(pid_, &etat, 0);
    pid_ = -1;
    return WIFEXITED(etat) ? WEXITSTATUS(etat) : -1;
  }

 private:
  pid_t pid_ = -1;
  int entree_ = -1;
  int sortie_ = -1;
  std::string tampon_;
};

}  // namespace orvath::pilote::essais
