#include "coeur/pont/verrou_de_stockage.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <fmt/format.h>

namespace orvath::coeur::pont {
namespace {

std::string message_systeme(int code) { return std::system_category().message(code); }

}  // namespace

VerrouDeStockage::VerrouDeStockage(std::filesystem::path fichier, std::string libelle,
                                   ObservateurDeVerrou observateur)
    : fichier_(std::move(fichier)), libelle_(std::move(libelle)), observateur_(std::move(observateur)) {}

VerrouDeStockage::~VerrouDeStockage() {
  // No guard outlives the lock (guards hold it); closing also drops any
  // file lock.
  if (descripteur_ >= 0) ::close(descripteur_);
}

bool VerrouDeStockage::fichier_ouvert() const {
  std::lock_guard garde(verrou_);
  return descripteur_ >= 0;
}

VerrouDeStockage::Essai VerrouDeStockage::essayer_le_fichier(std::string& erreur) {
  std::lock_guard garde(verrou_);
  if (descripteur_ < 0) {
    int fd;
    do {
      fd = ::open(fichier_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      erreur = fmt::format("le fichier de verrou {} ne s'ouvre pas : {}", fichier_.string(), message_systeme(errno));
      return Essai::Echec;
    }
    descripteur_ = fd;
  }
  for (;;) {
    if (::flock(descripteur_, LOCK_EX | LOCK_NB) == 0) return Essai::Tenu;
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return Essai::Occupe;
    erreur = fmt::format("le fichier de verrou {} ne se verrouille pas : {}", fichier_.string(),
                         message_systeme(errno));
    return Essai::Echec;
  }
}

void VerrouDeStockage::deverrouiller_le_fichier() {
  std::lock_guard garde(verrou_);
  if (descripteur_ >= 0) ::flock(descripteur_, LOCK_UN);
}

GardeDeStockage& GardeDeStockage::operator=(GardeDeStockage&& autre) noexcept {
  if (this != &autre) {
    liberer();
    verrou_ = std::move(autre.verrou_);
    interne_ = std::move(autre.interne_);
  }
  return *this;
}

void GardeDeStockage::liberer() noexcept {
  if (auto verrou = std::move(verrou_)) {
    verrou->deverrouiller_le_fichier();
    interne_.liberer();
  }
}

boost::asio::awaitable<std::expected<GardeDeStockage, std::string>> prendre_verrou_de_stockage(
    std::shared_ptr<VerrouDeStockage> verrou, std::chrono::nanoseconds limite) {
  auto interne = co_await verrou->interne_.verrouiller();
  if (verrou->observateur_) verrou->observateur_(verrou->libelle_);
  const auto echeance = std::chrono::steady_clock::now() + limite;
  auto executeur = co_await boost::asio::this_coro::executor;
  boost::asio::steady_timer minuterie(executeur);
  for (;;) {
    std::string erreur;
    switch (verrou->essayer_le_fichier(erreur)) {
      case VerrouDeStockage::Essai::Tenu:
        co_return GardeDeStockage(std::move(verrou), std::move(interne));
      case VerrouDeStockage::Essai::Echec:
        co_return std::unexpected(std::move(erreur));
      case VerrouDeStockage::Essai::Occupe:
        break;
    }
    if (std::chrono::steady_clock::now() >= echeance) {
      co_return std::unexpected(
          fmt::format("le verrou de stockage {} est resté tenu ailleurs", verrou->fichier().string()));
    }
    minuterie.expires_after(pas_du_verrou_de_stockage);
    boost::system::error_code ignore;
    co_await minuterie.async_wait(boost::asio::redirect_error(boost::asio::use_awaitable, ignore));
  }
}

std::shared_ptr<VerrouDeStockage> verrou_de_reception(const std::filesystem::path& dossier,
                                                      ObservateurDeVerrou observateur) {
  return std::make_shared<VerrouDeStockage>(dossier / fichier_de_verrou_de_reception,
                                            std::string(libelle_de_reception), std::move(observateur));
}

}  // namespace orvath::coeur::pont
