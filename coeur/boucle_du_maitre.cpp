#include "coeur/boucle_du_maitre.hpp"

#include <exception>
#include <memory>
#include <memory>
#include <optional>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "coeur/fil/erreur_fatale.hpp"
#include "coeur/fil/taches_locales.hpp"

namespace orvath::coeur {

namespace {

boost::asio::awaitable<void> tache_principale(EnvironnementDuMaitre environnement) {
  // No job is taken before the state exists.
  ContexteDuMaitre contexte{
      environnement.flux, environnement.reseau, environnement.reserve,
      std::make_shared<CelluleDuMaitre>(EtatDuMaitre::depuis(environnement))};
  auto taches = std::move(environnement.taches);
  int d_affilee = 0;
  for (;;) {
    std::optional<TacheDuMaitre> tache = co_await taches.recevoir();
    if (!tache) break;
    // The job runs whole before anything else runs on this thread.
    (*tache)(contexte);
    tache.reset();
    if (++d_affilee == taches_d_affilee) {
      d_affilee = 0;
      auto executeur = co_await boost::asio::this_coro::executor;
      co_await boost::asio::post(executeur, boost::asio::use_awaitable);
    }
  }
}

}  // namespace

void boucle_du_maitre(EnvironnementDuMaitre environnement) {
  std::unique_ptr<boost::asio::io_context> contexte;
  try {
    contexte = std::make_unique<boost::asio::io_context>(1);
  } catch (const std::exception& e) {
    erreur_fatale("l'environnement du fil maître", e.what());
  }
  {
    InstallationDeTachesLocales installation(*contexte);
    boost::asio::co_spawn(*contexte, tache_principale(std::move(environnement)),
                          [&contexte](std::exception_ptr erreur) {
                            if (erreur) {
                              try {
                                std::rethrow_exception(erreur);
                              } catch (const std::exception& e) {
                                erreur_fatale("un travail du fil maître a échoué", e.what());
                              } catch (...) {
                                erreur_fatale("un travail du fil maître a échoué");
                              }
                            }
                            contexte->stop();
                          });
    contexte->run();
  }
  // The local tasks still pending are dropped here, on this thread, with
  // what they hold (result channels included), then the runtime.
  contexte.reset();
}

}  // namespace orvath::coeur
