#pragma once
// The local relay (node, written apart from our protocol code) started as a
// child process for one test suite: it prints its port, key and control
// token, and stops when its standard input closes (serveur_node.hpp).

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
#include "coeur/relais/tests/serveur_node.hpp"
#include "donnees/foundation_json/base64.hpp"
#include "donnees/requete/valeur_requete.hpp"
#include "protocole/json.hpp"
#include "tests/soutien/chemins.hpp"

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

  // A young generation of at most 4 MiB: the relay's megabyte bodies pass
  // through short-lived texts, and a larger one makes V8 give back and take
  // again its pages at every collection (tens of thousands of page faults
  // for each 64 MiB attachment).
  RelaisLocal()
      : node_({"--max-semi-space-size=4",
               (std::filesystem::path(orvath::essais::racine()) / "tests" / "relais" / "relais.mjs").string(),
               "--difficulte", "2"},
              {"ORVATH_PAIRS=" + orvath::essais::pairs()}),
        port_(node_.nombre("port")),
        controle_(node_.texte("controle")) {
    if (auto cle = donnees::decoder_base64(node_.texte("cle"), donnees::BitsRestants::DoiventEtreNuls)) {
      cle_ = std::move(*cle);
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
  ServeurNode node_;
  std::uint64_t port_ = 0;
  protocole::Octets cle_;
  std::string controle_;
};

}  // namespace orvath::coeur::relais::essais
