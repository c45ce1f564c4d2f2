#include "coeur/fil/taches_locales.hpp"

#include <exception>
#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

#include "coeur/fil/erreur_fatale.hpp"

namespace orvath::coeur {

namespace {

thread_local boost::asio::io_context* ensemble_courant = nullptr;

struct FinDeTacheLocale {
  void operator()(std::exception_ptr erreur) const noexcept {
    if (!erreur) return;
    try {
      std::rethrow_exception(erreur);
    } catch (const std::exception& e) {
      erreur_fatale("une tâche du fil maître a échoué", e.what());
    } catch (...) {
      erreur_fatale("une tâche du fil maître a échoué");
    }
  }
};

}  // namespace

void lancer_sur_fil_maitre(boost::asio::awaitable<void> tache) {
  if (ensemble_courant == nullptr) {
    erreur_fatale("lancer_sur_fil_maitre hors d'un ensemble de tâches locales");
  }
  // co_spawn queues the task behind what is already queued; it never runs
  // any of the task's code here.
  boost::asio::co_spawn(*ensemble_courant, std::move(tache), FinDeTacheLocale{});
}

bool ensemble_local_installe() noexcept { return ensemble_courant != nullptr; }

InstallationDeTachesLocales::InstallationDeTachesLocales(boost::asio::io_context& contexte) noexcept
    : precedent_(std::exchange(ensemble_courant, &contexte)) {}

InstallationDeTachesLocales::~InstallationDeTachesLocales() { ensemble_courant = precedent_; }

}  // namespace orvath::coeur
