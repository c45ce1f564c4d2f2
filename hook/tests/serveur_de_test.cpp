#include "hook/tests/serveur_de_test.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "hook/liaison.hpp"

namespace orvath::hook::essai {

namespace {

// As the desktop program's server reads a request line: 4,096-byte
// receives up to the first line feed, the end of the stream or an error (its
// time-out included), cut to 1,100,000 bytes.
std::string lire_requete(int fd) {
  constexpr std::size_t limite = 1'100'000;
  std::string ligne;
  char morceau[4096];
  while (ligne.size() < limite) {
    const ssize_t n = ::recv(fd, morceau, sizeof morceau, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    const std::string_view recu(morceau, static_cast<std::size_t>(n));
    const std::size_t saut = recu.find('\n');
    ligne.append(recu.substr(0, saut));
    if (saut != std::string_view::npos) break;
  }
  if (ligne.size() > limite) ligne.resize(limite);
  return ligne;
}

}  // namespace

ServeurDeTest::ServeurDeTest(std::string chemin, std::string reponse, int backlog)
    : chemin_(std::move(chemin)), reponse_(std::move(reponse)) {
  fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un adresse{};
  adresse.sun_family = AF_UNIX;
  std::strncpy(adresse.sun_path, chemin_.c_str(), sizeof adresse.sun_path - 1);
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0 ||
      ::listen(fd_, backlog) != 0) {
    throw std::runtime_error("le serveur de test n'écoute pas sur " + chemin_);
  }
  fil_ = std::thread([this] { servir(); });
}

ServeurDeTest::~ServeurDeTest() {
  {
    std::lock_guard garde(verrou_);
    arret_ = true;
  }
  fil_.join();
  ::close(fd_);
  ::unlink(chemin_.c_str());
}

void ServeurDeTest::suspendre() {
  std::lock_guard garde(verrou_);
  suspendu_ = true;
}

std::vector<std::string> ServeurDeTest::lignes(std::size_t combien, std::chrono::milliseconds delai) {
  std::unique_lock garde(verrou_);
  signal_.wait_for(garde, delai, [&] { return lignes_.size() >= combien; });
  return lignes_;
}

std::size_t ServeurDeTest::connexions() const {
  std::lock_guard garde(verrou_);
  return connexions_;
}

void ServeurDeTest::servir() {
  for (;;) {
    {
      std::lock_guard garde(verrou_);
      if (arret_) return;
    }
    pollfd attente{fd_, POLLIN, 0};
    if (::poll(&attente, 1, 20) <= 0) continue;
    {
      std::lock_guard garde(verrou_);
      if (suspendu_) continue;
    }
    const int connexion = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connexion < 0) continue;
    ucred pair{};
    socklen_t taille = sizeof pair;
    if (::getsockopt(connexion, SOL_SOCKET, SO_PEERCRED, &pair, &taille) != 0 || pair.uid != ::getuid()) {
      ::close(connexion);
      continue;
    }
    timeval deux_secondes{2, 0};
    ::setsockopt(connexion, SOL_SOCKET, SO_RCVTIMEO, &deux_secondes, sizeof deux_secondes);
    ::setsockopt(connexion, SOL_SOCKET, SO_SNDTIMEO, &deux_secondes, sizeof deux_secondes);
    std::string ligne = lire_requete(connexion);
    {
      std::lock_guard garde(verrou_);
      ++connexions_;
    }
    if (!ligne.empty()) {
      envoyer_tout(connexion, reponse_);
      std::lock_guard garde(verrou_);
      lignes_.push_back(std::move(ligne));
    }
    signal_.notify_all();
    ::close(connexion);
  }
}

}  // namespace orvath::hook::essai
