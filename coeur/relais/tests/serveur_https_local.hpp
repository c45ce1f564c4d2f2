#pragma once
// The small HTTPS server of tests/https/ started as a child process: it
// makes its own self-signed certificate, which the clients under test trust
// for this run alone, and stops when its standard input closes.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "coeur/relais/https_simple.hpp"
#include "coeur/relais/tests/relais_local.hpp"
#include "donnees/foundation_json/base64.hpp"
#include "donnees/requete/valeur_requete.hpp"

namespace orvath::coeur::relais::essais {

class ServeurHttpsLocal {
 public:
  // Why the server cannot start here, or empty.
  static std::string absent() {
    if (std::system("node --version > /dev/null 2>&1") != 0) return "node introuvable";
    if (std::system("openssl version > /dev/null 2>&1") != 0) return "openssl introuvable";
    return {};
  }

  ServeurHttpsLocal() {
    int entree[2];
    int sortie[2];
    if (pipe2(entree, O_CLOEXEC) != 0 || pipe2(sortie, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, entree[0], 0);
    posix_spawn_file_actions_adddup2(&actions, sortie[1], 1);
    const std::string programme = (std::filesystem::path(orvath::essais::racine()) / "tests" / "https" / "serveur_https.mjs").string();
    std::vector<std::string> args{"node", programme};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawnp(&pid_, "node", &actions, nullptr, argv.data(), environ);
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
    certificat_ = *lu->trouver("certificat")->comme_texte();
  }

  ~ServeurHttpsLocal() {
    if (stdin_ >= 0) close(stdin_);
    if (pid_ > 0) {
      int etat = 0;
      waitpid(pid_, &etat, 0);
    }
  }

  bool pret() const { return port_ != 0; }
  std::string adresse() const { return "https://127.0.0.1:" + std::to_string(port_); }
  std::uint64_t port() const { return port_; }
  ConfianceTls confiance() const { return {std::filesystem::path(certificat_)}; }

  // Sets the answer of every later request to `chemin`.
  void regler(std::string_view chemin, std::uint16_t statut, std::string_view corps,
              donnees::ValeurRequete entetes = donnees::ValeurRequete::objet(),
              std::optional<std::uint64_t> annonce = std::nullopt) const {
    auto reglage = donnees::ValeurRequete::objet({{"chemin", chemin},
                                                  {"statut", statut},
                                                  {"entetes", std::move(entetes)},
                                                  {"corps_b64", donnees::encoder_base64(protocole::octets_du_texte(corps))}});
    if (annonce) reglage.inserer("annonce", *annonce);
    commander("/__reponse", donnees::ecrire_json_compact(reglage));
  }

  // The requests received since the last call.
  std::vector<donnees::ValeurRequete> journal() const {
    auto reponse = commander("/__journal", {});
    return reponse.est_tableau() ? reponse.elements() : std::vector<donnees::ValeurRequete>{};
  }

 private:
  donnees::ValeurRequete commander(std::string_view chemin, std::string_view corps) const {
    RequeteWeb requete;
    requete.url = adresse() + std::string(chemin);
    requete.methode = "POST";
    requete.corps = std::vector<std::uint8_t>(corps.begin(), corps.end());
    requete.delai = 10;
    auto reponse = executer(requete_web(std::move(requete), confiance()));
    if (!reponse) return {};
    auto lu = donnees::lire_json_general(std::string(reponse->corps.begin(), reponse->corps.end()));
    return lu ? std::move(*lu) : donnees::ValeurRequete();
  }

  pid_t pid_ = -1;
  int stdin_ = -1;
  std::uint64_t port_ = 0;
  std::string certificat_;
};

}  // namespace orvath::coeur::relais::essais
