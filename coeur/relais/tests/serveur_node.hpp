#pragma once
// A node program of tests/ (the local relay, the small HTTPS server) started
// as a child process for a test suite: it writes one JSON line that tells
// how to reach it (port, keys), and stops when its standard input closes.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "donnees/requete/valeur_requete.hpp"

extern char** environ;

namespace orvath::coeur::relais::essais {

class ServeurNode {
 public:
  // Runs `node <arguments>` (or another `programme`, looked up in PATH
  // unless it is a path) with the test's environment, where each of
  // `variables` ("NAME=value") replaces the variable of that name, and reads
  // its first line. A program that cannot start or does not write a JSON
  // object leaves `annonce()` empty.
  ServeurNode(const std::vector<std::string>& arguments, const std::vector<std::string>& variables = {},
              const std::string& programme = "node") {
    int entree[2];
    int sortie[2];
    if (::pipe2(entree, O_CLOEXEC) != 0) return;
    if (::pipe2(sortie, O_CLOEXEC) != 0) {
      ::close(entree[0]);
      ::close(entree[1]);
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, entree[0], 0);
    posix_spawn_file_actions_adddup2(&actions, sortie[1], 1);
    std::vector<std::string> env_textes = variables;
    for (char** e = environ; *e; ++e) {
      const std::string_view v(*e);
      bool remplacee = false;
      for (const auto& r : variables) remplacee = remplacee || v.starts_with(r.substr(0, r.find('=') + 1));
      if (!remplacee) env_textes.emplace_back(v);
    }
    std::vector<std::string> args{programme};
    args.insert(args.end(), arguments.begin(), arguments.end());
    const int rc = posix_spawnp(&pid_, programme.c_str(), &actions, nullptr, pointeurs(args).data(), pointeurs(env_textes).data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(entree[0]);
    ::close(sortie[1]);
    stdin_ = entree[1];
    if (rc != 0) {
      pid_ = -1;
      ::close(sortie[0]);
      return;
    }
    std::string ligne;
    char c;
    while (::read(sortie[0], &c, 1) == 1 && c != '\n') ligne.push_back(c);
    ::close(sortie[0]);
    if (auto lu = donnees::lire_json_general(ligne); lu && lu->est_objet()) annonce_ = std::move(*lu);
  }
  ServeurNode(const ServeurNode&) = delete;
  ServeurNode& operator=(const ServeurNode&) = delete;

  ~ServeurNode() {
    if (stdin_ >= 0) ::close(stdin_);
    if (pid_ > 0) {
      int etat = 0;
      ::waitpid(pid_, &etat, 0);
    }
  }

  // The first line, an object; empty when the program did not start.
  const donnees::ValeurRequete& annonce() const { return annonce_; }

  // A member of the first line as a text or a number; empty or 0 when
  // missing.
  std::string texte(std::string_view cle) const {
    const auto* v = annonce_.est_objet() ? annonce_.trouver(cle) : nullptr;
    return v && v->comme_texte() ? *v->comme_texte() : std::string();
  }
  std::uint64_t nombre(std::string_view cle) const {
    const auto* v = annonce_.est_objet() ? annonce_.trouver(cle) : nullptr;
    return v ? v->comme_u64().value_or(0) : 0;
  }

 private:
  static std::vector<char*> pointeurs(std::vector<std::string>& textes) {
    std::vector<char*> p;
    for (auto& t : textes) p.push_back(t.data());
    p.push_back(nullptr);
    return p;
  }

  pid_t pid_ = -1;
  int stdin_ = -1;
  donnees::ValeurRequete annonce_;
};

}  // namespace orvath::coeur::relais::essais
