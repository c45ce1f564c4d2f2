#pragma once
// Another user of the computer, for the tests that check what the program
// lets through to them: a child process that runs as "nobody" (uid 65534),
// optionally holds a lock file, and listens on 127.0.0.1 as a hijacker
// would, answering "ok" to every line and counting every byte it gets.
// Needs root; the child makes only system calls (the test has threads).

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace orvath::bureau::essai {

inline constexpr uid_t uid_de_nobody = 65534;

class EcouteDUnAutre {
 public:
  // `verrou`: a file to open read-only and lock before listening.
  explicit EcouteDUnAutre(const std::optional<std::filesystem::path>& verrou = std::nullopt) {
    int rapport[2];
    int commande[2];
    if (::pipe2(rapport, O_CLOEXEC) != 0 || ::pipe2(commande, O_CLOEXEC) != 0) return;
    const std::string chemin = verrou ? verrou->string() : std::string();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(rapport[0]);
      ::close(commande[1]);
      enfant(chemin, rapport[1], commande[0]);
    }
    ::close(rapport[1]);
    ::close(commande[0]);
    rapport_ = rapport[0];
    commande_ = commande[1];
    std::uint16_t port = 0;
    if (lire(&port, sizeof port)) port_ = port;
  }
  ~EcouteDUnAutre() { terminer(); }
  EcouteDUnAutre(const EcouteDUnAutre&) = delete;
  EcouteDUnAutre& operator=(const EcouteDUnAutre&) = delete;

  // The port it listens on; nothing when it could not start (its lock or
  // its socket failed).
  std::optional<std::uint16_t> port() const { return port_; }

  // Ends the child; the number of bytes it received, or nothing when it
  // failed.
  std::optional<std::uint64_t> terminer() {
    if (pid_ <= 0) return recus_;
    ::close(commande_);
    std::uint64_t recus = 0;
    if (port_ && lire(&recus, sizeof recus)) recus_ = recus;
    ::close(rapport_);
    int statut = 0;
    while (::waitpid(pid_, &statut, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return recus_;
  }

 private:
  bool lire(void* cible, std::size_t taille) const {
    pollfd attente{rapport_, POLLIN, 0};
    if (::poll(&attente, 1, 30'000) <= 0) return false;
    return ::read(rapport_, cible, taille) == static_cast<ssize_t>(taille);
  }

  [[noreturn]] static void enfant(const std::string& verrou, int rapport, int commande) {
    if (::setgid(uid_de_nobody) != 0 || ::setuid(uid_de_nobody) != 0) ::_exit(10);
    if (!verrou.empty()) {
      const int fd = ::open(verrou.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) ::_exit(11);
    }
    const int ecoute = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t taille = sizeof adresse;
    if (ecoute < 0 || ::bind(ecoute, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0 ||
        ::listen(ecoute, 16) != 0 || ::getsockname(ecoute, reinterpret_cast<sockaddr*>(&adresse), &taille) != 0) {
      ::_exit(12);
    }
    const std::uint16_t port = ntohs(adresse.sin_port);
    if (::write(rapport, &port, sizeof port) != sizeof port) ::_exit(13);
    std::uint64_t recus = 0;
    pollfd attentes[18] = {{commande, POLLIN, 0}, {ecoute, POLLIN, 0}};
    nfds_t n = 2;
    for (;;) {
      if (::poll(attentes, n, -1) < 0) continue;
      if (attentes[0].revents != 0) break;  // the test is done
      if ((attentes[1].revents & POLLIN) != 0 && n < 18) {
        const int connexion = ::accept4(ecoute, nullptr, nullptr, SOCK_CLOEXEC);
        if (connexion >= 0) attentes[n++] = {connexion, POLLIN, 0};
      }
      for (nfds_t i = 2; i < n; ++i) {
        if (attentes[i].revents == 0) continue;
        char tampon[512];
        const ssize_t lu = ::recv(attentes[i].fd, tampon, sizeof tampon, 0);
        if (lu <= 0) {
          ::close(attentes[i].fd);
          attentes[i] = attentes[--n];
          --i;
          continue;
        }
        recus += static_cast<std::uint64_t>(lu);
        for (ssize_t k = 0; k < lu; ++k) {
          if (tampon[k] == '\n') (void)!::send(attentes[i].fd, "ok\n", 3, MSG_NOSIGNAL);
        }
      }
    }
    (void)!::write(rapport, &recus, sizeof recus);
    ::_exit(0);
  }

  pid_t pid_ = -1;
  int rapport_ = -1;
  int commande_ = -1;
  std::optional<std::uint16_t> port_;
  std::optional<std::uint64_t> recus_;
};

}  // namespace orvath::bureau::essai
