#include "bureau/entrees_sorties.hpp"

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace orvath::bureau {

std::string texte_systeme(int erreur) { return std::system_category().message(erreur); }

bool ecrire_tout(int fd, std::string_view octets) {
  while (!octets.empty()) {
    const ssize_t n = ::write(fd, octets.data(), octets.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return false;
    octets.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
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

bool regler_delai(int fd, int option, std::chrono::microseconds delai) {
  if (delai < std::chrono::microseconds(1)) delai = std::chrono::microseconds(1);
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(delai.count() / 1'000'000);
  tv.tv_usec = static_cast<suseconds_t>(delai.count() % 1'000'000);
  return ::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv) == 0;
}

}  // namespace orvath::bureau
