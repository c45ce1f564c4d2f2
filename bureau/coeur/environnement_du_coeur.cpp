#include "bureau/coeur/environnement_du_coeur.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>

#include <exception>
#include <memory>
#include <string>

#include "coeur/fil/erreur_fatale.hpp"
#include "coeur/fil/fil_nomme.hpp"

namespace orvath::bureau {

namespace {

constexpr std::size_t pile_du_coeur = 64u * 1024u * 1024u;

struct Environnement {
  boost::asio::io_context contexte{2};
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> garde{contexte.get_executor()};
};

Environnement& environnement() {
  // Never destroyed: its threads run until the process ends.
  static Environnement* e = [] {
    auto* cree = new Environnement();
    for (int i = 0; i < 2; ++i) {
      auto fil = coeur::lancer_fil("orvath-coeur", pile_du_coeur, [cree] { cree->contexte.run(); });
      if (!fil) coeur::erreur_fatale("l'environnement du cœur", fil.error().message());
      fil->detacher();
    }
    return cree;
  }();
  return *e;
}

}  // namespace

void lancer_dans_l_environnement(boost::asio::awaitable<void> tache) {
  // Two threads run the environment: each task gets its own strand, so that
  // no two steps of one task (a wait and the wake-up posted to it) ever run
  // at once, while different tasks still run side by side.
  auto brin = boost::asio::make_strand(environnement().contexte);
  boost::asio::co_spawn(std::move(brin), std::move(tache), [](std::exception_ptr erreur) {
    if (!erreur) return;
    try {
      std::rethrow_exception(erreur);
    } catch (const std::exception& e) {
      coeur::erreur_fatale("une tâche de l'environnement du cœur", e.what());
    } catch (...) {
      coeur::erreur_fatale("une tâche de l'environnement du cœur");
    }
  });
}

}  // namespace orvath::bureau
