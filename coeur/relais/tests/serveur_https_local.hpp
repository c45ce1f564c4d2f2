#pragma once
// The small HTTPS server of tests/https/ started as a child process: it
// makes its own self-signed certificate, which the clients under test trust
// for this run alone, and stops when its standard input closes.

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

  ServeurHttpsLocal()
      : node_({(std::filesystem::path(orvath::essais::racine()) / "tests" / "https" / "serveur_https.mjs").string()}),
        port_(node_.nombre("port")),
        certificat_(node_.texte("certificat")) {}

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

  ServeurNode node_;
  std::uint64_t port_ = 0;
  std::string certificat_;
};

}  // namespace orvath::coeur::relais::essais
