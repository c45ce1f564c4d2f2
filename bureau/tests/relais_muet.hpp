#pragma once
// A relay on loopback that takes connections and never answers them: what
// a program waiting on its relay meets when the relay hangs.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "donnees/foundation_json/base64.hpp"
#include "protocole/accord_hybride.hpp"

namespace orvath::bureau::essai {

class RelaisMuet {
 public:
  RelaisMuet() {
    ecoute_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t taille = sizeof adresse;
    if (ecoute_ < 0 || ::bind(ecoute_, reinterpret_cast<sockaddr*>(&adresse), taille) != 0 ||
        ::listen(ecoute_, 64) != 0 || ::getsockname(ecoute_, reinterpret_cast<sockaddr*>(&adresse), &taille) != 0) {
      return;
    }
    port_ = ntohs(adresse.sin_port);
  }
  ~RelaisMuet() {
    for (int fd : connexions_) ::close(fd);
    if (ecoute_ >= 0) ::close(ecoute_);
  }
  RelaisMuet(const RelaisMuet&) = delete;
  RelaisMuet& operator=(const RelaisMuet&) = delete;

  bool pret() const { return port_ != 0; }
  std::string adresse() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // A valid relay key: the requests are sealed and sent, then wait.
  static std::string cle() {
    const auto paire = protocole::paire_kem_depuis_graine(protocole::generer_cles_kem_hybride());
    return donnees::encoder_base64(paire->publique());
  }
  // Takes a connection (kept open, unanswered) within `delai`.
  bool attendre_connexion(std::chrono::milliseconds delai) {
    pollfd attente{ecoute_, POLLIN, 0};
    if (::poll(&attente, 1, static_cast<int>(delai.count())) != 1) return false;
    const int fd = ::accept4(ecoute_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return false;
    connexions_.push_back(fd);
    return true;
  }

 private:
  int ecoute_ = -1;
  std::uint16_t port_ = 0;
  std::vector<int> connexions_;
};

}  // namespace orvath::bureau::essai
