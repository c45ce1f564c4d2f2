#pragma once

#include <pthread.h>

#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace orvath::coeur {

// Stack of the core's long-lived threads (network, master, reserve).
inline constexpr std::size_t pile_des_fils_du_coeur = 32u * 1024u * 1024u;
// Stack of the short helper threads (the sealing pass).
inline constexpr std::size_t pile_par_defaut = 2u * 1024u * 1024u;
// The system keeps at most this many bytes of a thread's name.
inline constexpr std::size_t longueur_nom_systeme = 15;

// Identity of a thread, comparable from any thread.
class IdentiteDeFil {
 public:
  IdentiteDeFil() = default;
  explicit IdentiteDeFil(pthread_t natif) : natif_(natif), valide_(true) {}
  friend bool operator==(const IdentiteDeFil& a, const IdentiteDeFil& b) noexcept {
    if (!a.valide_ || !b.valide_) return a.valide_ == b.valide_;
    return pthread_equal(a.natif_, b.natif_) != 0;
  }
  bool valide() const noexcept { return valide_; }
  pthread_t natif() const noexcept { return natif_; }

 private:
  pthread_t natif_{};
  bool valide_ = false;
};

IdentiteDeFil identite_du_fil_courant() noexcept;

// Full name of the calling thread when it was started by `lancer_fil`
// (the system name is cut to 15 bytes; this one is not), else empty.
std::string_view nom_du_fil_courant() noexcept;

// A started thread. Dropping a handle that was neither joined nor detached
// detaches the thread: the thread then ends on its own.
class FilNomme {
 public:
  FilNomme() = default;
  FilNomme(FilNomme&& autre) noexcept;
  FilNomme& operator=(FilNomme&& autre) noexcept;
  FilNomme(const FilNomme&) = delete;
  FilNomme& operator=(const FilNomme&) = delete;
  ~FilNomme();

  const std::string& nom() const noexcept { return nom_; }
  IdentiteDeFil identite() const noexcept { return identite_; }
  bool joignable() const noexcept { return joignable_; }
  // Waits for the thread's end. Must not be called from the thread itself.
  void joindre();
  void detacher();

 private:
  friend std::expected<FilNomme, std::error_code> lancer_fil(std::string, std::size_t,
                                                            std::move_only_function<void()>);
  std::string nom_;
  IdentiteDeFil identite_;
  bool joignable_ = false;
};

// Starts `corps` on a new thread named `nom` with a stack of `pile` bytes.
// The system name is `nom` cut to 15 bytes at a character boundary; the full
// name stays readable through `nom_du_fil_courant`. An exception escaping
// `corps` is a fatal error. Fails with the system error when the thread
// cannot be created.
std::expected<FilNomme, std::error_code> lancer_fil(std::string nom, std::size_t pile,
                                                   std::move_only_function<void()> corps);

// `nom` cut to at most 15 bytes without splitting a UTF-8 character.
std::string nom_systeme(std::string_view nom);

}  // namespace orvath::coeur
