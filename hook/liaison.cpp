#include "hook/liaison.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace orvath::hook {

namespace {

bool regler_delai(int fd, int option, std::chrono::milliseconds delai) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(delai.count() / 1000);
  tv.tv_usec = static_cast<suseconds_t>((delai.count() % 1000) * 1000);
  return ::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv) == 0;
}

std::unexpected<ErreurDeLiaison> erreur(const char* message) {
  return std::unexpected(ErreurDeLiaison{message});
}

// Waits until `fd` is ready for `evenement` (or has an error or a hang-up
// to report), at most until `echeance`. False once the time is up.
bool attendre(int fd, short evenement, std::chrono::steady_clock::time_point echeance) {
  for (;;) {
    const auto reste =
        std::chrono::ceil<std::chrono::milliseconds>(echeance - std::chrono::steady_clock::now()).count();
    if (reste <= 0) return false;
    pollfd attente{fd, evenement, 0};
    const int pret = ::poll(&attente, 1, static_cast<int>(std::min<decltype(reste)>(reste, INT_MAX)));
    if (pret > 0) return true;
    if (pret < 0 && errno != EINTR) return true;  // the call that follows reports it
  }
}

}  // namespace

std::expected<Descripteur, ErreurDeLiaison> connecter_au_crochet(std::string_view chemin,
                                                                  DelaisDeLiaison delais) {
  sockaddr_un adresse{};
  adresse.sun_family = AF_UNIX;
  if (chemin.size() >= sizeof adresse.sun_path) return erreur("le chemin du socket est trop long");
  if (chemin.find('\0') != std::string_view::npos) return erreur("le chemin du socket contient un octet nul");
  std::memcpy(adresse.sun_path, chemin.data(), chemin.size());

  Descripteur socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket.valide()) return erreur("le socket ne se crée pas");
  // Set before connecting: on a Unix socket the send time-out also bounds
  // the wait for room in the listener's queue.
  if (!regler_delai(socket.fd(), SO_RCVTIMEO, delais.reception) ||
      !regler_delai(socket.fd(), SO_SNDTIMEO, delais.envoi)) {
    return erreur("les délais du socket ne se règlent pas");
  }
  if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) != 0) {
    return erreur("personne n'écoute sur le socket");
  }
  ucred pair{};
  socklen_t taille = sizeof pair;
  if (::getsockopt(socket.fd(), SOL_SOCKET, SO_PEERCRED, &pair, &taille) != 0 || taille != sizeof pair) {
    return erreur("l'identité de l'autre bout du socket ne se lit pas");
  }
  if (pair.uid != ::getuid()) return erreur("le socket appartient à un autre utilisateur");
  return socket;
}

bool envoyer_tout(int fd, std::string_view octets) {
  while (!octets.empty()) {
    const ssize_t n = ::send(fd, octets.data(), octets.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return false;
    octets.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool envoyer_tout(int fd, std::string_view octets, std::chrono::milliseconds attente,
                  std::chrono::steady_clock::time_point echeance) {
  while (!octets.empty()) {
    if (!attendre(fd, POLLOUT, std::min(echeance, std::chrono::steady_clock::now() + attente))) return false;
    const ssize_t n = ::send(fd, octets.data(), octets.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return false;
    }
    if (n == 0) return false;
    octets.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::optional<std::string> lire_ligne_de_reponse(int fd, std::chrono::steady_clock::time_point echeance,
                                                 std::size_t limite) {
  std::string ligne;
  char morceau[4096];
  for (;;) {
    if (!attendre(fd, POLLIN, echeance)) return std::nullopt;
    const ssize_t n = ::recv(fd, morceau, sizeof morceau, MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return std::nullopt;
    }
    if (n == 0) {
      if (ligne.empty()) return std::nullopt;
      return ligne;
    }
    const std::string_view recu(morceau, static_cast<std::size_t>(n));
    const std::size_t saut = recu.find('\n');
    const std::string_view utile = recu.substr(0, saut);
    if (ligne.size() + utile.size() > limite) return std::nullopt;
    ligne.append(utile);
    if (saut != std::string_view::npos) return ligne;
  }
}

}  // namespace orvath::hook
