#include "hook/liaison.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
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

std::string lire_ligne_de_reponse(int fd, std::size_t limite) {
  std::string ligne;
  char morceau[4096];
  for (;;) {
    const ssize_t n = ::recv(fd, morceau, sizeof morceau, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (n == 0) break;
    const std::string_view recu(morceau, static_cast<std::size_t>(n));
    if (const std::size_t saut = recu.find('\n'); saut != std::string_view::npos) {
      ligne.append(recu.substr(0, saut));
      break;
    }
    ligne.append(recu);
    if (ligne.size() >= limite) break;
  }
  if (ligne.size() > limite) ligne.resize(limite);
  return ligne;
}

}  // namespace orvath::hook
