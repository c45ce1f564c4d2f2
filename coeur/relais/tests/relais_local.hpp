#pragma once
// The local relay (node, written apart from our protocol code) started as a
// child process for one test suite: it prints its port, key and control
// token, and stops when its standard input closes.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "coeur/fil/tests/executer.hpp"
#include "coeur/relais/client.hpp"
#include "coeur/relais/echange_http.hpp"
#include "donnees/foundation_json/base64.hpp"
#include "donnees/requete/valeur_requete.hpp"
#include "protocole/json.hpp"
#include "tests/soutien/chemins.hpp"

extern char** environ;

namespace orvath::coeur::relais::essais {

using coeur::essais::executer;

class RelaisLocal {
 public:
  // Why the relay cannot start here (node or the peers missing), or empty.
  static std::string absent() {
    const std::filesystem::path pairs = orvath::essais::pairs();
    if (!std::filesystem::exists(pairs / "node_modules" / "@noble" / "post-quantum") ||
        !std::filesystem::exists(pairs / "node_modules" / "ws")) {
      return "pairs npm absents (scripts/installer-pairs " + pairs.string() + ")";
    }
    if (std::system("node --version > /dev/null 2>&1") != 0) return "node introuvable";
    return {};
  }

  RelaisLocal() {
    int entree[2];
    int sortie[2];
    if (pipe2(entree, O_CLOEXEC) != 0 || pipe2(sortie, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, entree[0], 0);
    posix_spawn_file_actions_adddup2(&actions, sortie[1], 1);
    const std::string programme = (std::filesystem::path(orvath::essais::racine()) / "tests" / "relais" / "relais.mjs").string();
    const std::string pairs = std::string("ORVATH_PAIRS=") + orvath::essais::pairs();
    std::vector<std::string> env_textes{pairs};
    for (char** e = environ; *e; ++e) {
      if (!std::string_view(*e).starts_with("ORVATH_PAIRS=")) env_textes.emplace_back(*e);
    }
    std::vector<char*> env;
    for (auto& t : env_textes) env.push_back(t.data());
    env.push_back(nullptr);
    // A young generation of at most 4 MiB: the relay's megabyte bodies pass
    // through short-lived texts, and a larger one makes V8 give back and
    // take again its pages at every collection (tens of thousands of page
    // faults for each 64 MiB attachment).
    std::vector<std::string> args{"node", "--max-semi-space-size=4", programme, "--difficulte", "2"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawnp(&pid_, "node", &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(entree[0]);
    close(sortie[1]);
    stdin_ = entree[1];
    if (rc != 0) {
      pid_ = -1;
      close(sortie[0]);
      return;
    }
    std::string ligne;
    char c;
    while (read(sortie[0], &c, 1) == 1 && c != '\n') ligne.push_back(c);
    close(sortie[0]);
    auto lu = donnees::lire_json_general(ligne);
    if (!lu || !lu->est_objet()) return;
    port_ = lu->trouver("port")->comme_u64().value_or(0);
    cle_ = *donnees::decoder_base64(*lu->trouver("cle")->comme_texte(), donnees::BitsRestants::DoiventEtreNuls);
    controle_ = *lu->trouver("controle")->comme_texte();
  }

  ~RelaisLocal() {
    if (stdin_ >= 0) close(stdin_);
    if (pid_ > 0) {
      int etat = 0;
      waitpid(pid_, &etat, 0);
    }
  }

  bool pret() const { return port_ != 0; }
  std::string adresse() const { return "http://127.0.0.1:" + std::to_string(port_); }
  const protocole::Octets& cle() const { return cle_; }

  ClientRelais client(SourcesDuClient sources = {}) const {
    return nouveau_client_relais(adresse(), cle_, std::move(sources));
  }

  // One command of the control interface; the plain JSON answer.
  donnees::ValeurRequete controler(const donnees::ValeurRequete& commande) const {
    RequeteHttp requete;
    requete.url = adresse() + "/controle";
    requete.entetes = {"Content-Type: application/json", "X-Controle: " + controle_};
    const std::string texte = protocole::json_canonique(commande);
    requete.corps.assign(texte.begin(), texte.end());
    auto reponse = executer(echanger_http(std::move(requete)));
    if (!reponse) return {};
    auto lu = donnees::lire_json_general(std::string(reponse->corps.begin(), reponse->corps.end()));
    return lu ? std::move(*lu) : donnees::ValeurRequete();
  }

  // The relay's journal since the last call (emptied each time).
  std::vector<donnees::ValeurRequete> journal() const {
    auto reponse = controler(donnees::ValeurRequete::objet({{"commande", "journal"}, {"vider", true}}));
    const auto* requetes = reponse.trouver("requetes");
    if (!requetes || !requetes->est_tableau()) return {};
    return requetes->elements();
  }

  // The paths of the requests the relay served since the last call.
  std::vector<std::string> chemins_du_journal() const {
    std::vector<std::string> chemins;
    for (const auto& r : journal()) {
      const auto* chemin = r.trouver("chemin");
      chemins.push_back(chemin && chemin->comme_texte() ? *chemin->comme_texte() : std::string());
    }
    return chemins;
  }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
  std::uint64_t port_ = 0;
  protocole::Octets cle_;
  std::string controle_;
};

}  // namespace orvath::coeur::relais::essais
