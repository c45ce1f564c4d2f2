#pragma once

// The storage lock of a registry folder: an in-process asynchronous lock
// together with an exclusive advisory lock (`flock`) on a lock file, so that
// one holder at a time, in this process and in any other process that
// shares the folder, changes the registry's files.
//
// Taking it: the in-process lock first (waiters in turn, no time limit),
// then the label goes to the optional observer, then the file lock is tried
// without blocking, again every 10 milliseconds, until it is held or the
// caller's limit (counted on the monotonic clock from the moment the
// in-process lock was obtained) has passed. Every registry transaction
// passes 10 seconds.
//
// The lock file is opened, and created when missing, on the first take, and
// kept open with the lock; it is opened close-on-exec, so a child process
// never inherits the lock. Giving the lock back unlocks the file under the
// lock's mutex "verrou", then lets the next in-process waiter in.
//
// All takers of one lock run on one runtime (the master thread's).

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>

#include <boost/asio/awaitable.hpp>

#include "coeur/fil/verrou_async.hpp"

namespace orvath::coeur::pont {

// The limit of every registry transaction.
inline constexpr std::chrono::seconds limite_de_stockage{10};
// The pause between two tries of the file lock.
inline constexpr std::chrono::milliseconds pas_du_verrou_de_stockage{10};

// The lock file of the reception registry, in its folder, and its label.
inline constexpr std::string_view fichier_de_verrou_de_reception = "reception.verrou";
inline constexpr std::string_view libelle_de_reception = "Orvath, registre de la réception";

// Told the lock's label each time the in-process lock is obtained.
using ObservateurDeVerrou = std::function<void(std::string_view libelle)>;

class GardeDeStockage;

class VerrouDeStockage {
 public:
  VerrouDeStockage(std::filesystem::path fichier, std::string libelle, ObservateurDeVerrou observateur = {});
  ~VerrouDeStockage();
  VerrouDeStockage(const VerrouDeStockage&) = delete;
  VerrouDeStockage& operator=(const VerrouDeStockage&) = delete;

  const std::filesystem::path& fichier() const noexcept { return fichier_; }
  // Whether the lock file is open (it is from the first take on).
  bool fichier_ouvert() const;

 private:
  friend class GardeDeStockage;
  friend boost::asio::awaitable<std::expected<GardeDeStockage, std::string>> prendre_verrou_de_stockage(
      std::shared_ptr<VerrouDeStockage>, std::chrono::nanoseconds);

  enum class Essai { Tenu, Occupe, Echec };
  // One non-blocking try of the file lock, opening the file when needed.
  Essai essayer_le_fichier(std::string& erreur);
  void deverrouiller_le_fichier();

  std::filesystem::path fichier_;
  std::string libelle_;
  ObservateurDeVerrou observateur_;
  fil::VerrouAsync<std::monostate> interne_;
  mutable std::mutex verrou_;  // "verrou": the descriptor and its file lock
  int descripteur_ = -1;
};

// A held storage lock; gives it back when dropped.
class GardeDeStockage {
 public:
  // An empty guard, that holds nothing.
  GardeDeStockage() = default;
  GardeDeStockage(GardeDeStockage&&) noexcept = default;
  GardeDeStockage& operator=(GardeDeStockage&& autre) noexcept;
  ~GardeDeStockage() { liberer(); }

  bool tenue() const noexcept { return verrou_ != nullptr; }
  // Unlocks the file, then the in-process lock. Does nothing the second time.
  void liberer() noexcept;

 private:
  friend boost::asio::awaitable<std::expected<GardeDeStockage, std::string>> prendre_verrou_de_stockage(
      std::shared_ptr<VerrouDeStockage>, std::chrono::nanoseconds);
  GardeDeStockage(std::shared_ptr<VerrouDeStockage> verrou, fil::VerrouAsync<std::monostate>::Garde interne)
      : verrou_(std::move(verrou)), interne_(std::move(interne)) {}

  std::shared_ptr<VerrouDeStockage> verrou_;
  fil::VerrouAsync<std::monostate>::Garde interne_;
};

// Takes the lock within `limite`; fails with a French text when the file
// lock stayed held elsewhere past the limit, or when the lock file could not
// be opened or locked.
boost::asio::awaitable<std::expected<GardeDeStockage, std::string>> prendre_verrou_de_stockage(
    std::shared_ptr<VerrouDeStockage> verrou, std::chrono::nanoseconds limite);

inline void liberer_verrou_de_stockage(GardeDeStockage& garde) noexcept { garde.liberer(); }

// The reception registry's lock: "reception.verrou" in the registry folder,
// with its label.
std::shared_ptr<VerrouDeStockage> verrou_de_reception(const std::filesystem::path& dossier,
                                                      ObservateurDeVerrou observateur = {});

}  // namespace orvath::coeur::pont
