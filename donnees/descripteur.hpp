#pragma once
// An owned file descriptor, closed when dropped: the one of the code base.
//
//   donnees::Descripteur fichier(::open(chemin, O_RDONLY | O_CLOEXEC));
//   if (!fichier.valide()) return erreur_systeme();
//   ::read(fichier.fd(), ...);
//
// Header-only and free of every other part of the program, so that the hook
// program, which links nothing of the desktop program, uses it too.

#include <unistd.h>

#include <utility>

namespace orvath::donnees {

class Descripteur {
 public:
  Descripteur() = default;
  explicit Descripteur(int fd) : fd_(fd) {}
  Descripteur(Descripteur&& autre) noexcept : fd_(std::exchange(autre.fd_, -1)) {}
  Descripteur& operator=(Descripteur&& autre) noexcept {
    if (this != &autre) {
      fermer();
      fd_ = std::exchange(autre.fd_, -1);
    }
    return *this;
  }
  Descripteur(const Descripteur&) = delete;
  Descripteur& operator=(const Descripteur&) = delete;
  ~Descripteur() { fermer(); }

  int fd() const { return fd_; }
  bool valide() const { return fd_ >= 0; }
  // Gives the descriptor up without closing it.
  int relacher() { return std::exchange(fd_, -1); }
  // Closes it now: what close() answered (0 when there was nothing to close).
  int fermer() {
    if (fd_ < 0) return 0;
    return ::close(std::exchange(fd_, -1));
  }

 private:
  int fd_ = -1;
};

}  // namespace orvath::donnees
