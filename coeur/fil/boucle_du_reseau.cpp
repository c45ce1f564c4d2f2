#include "coeur/fil/boucle_du_reseau.hpp"

#include <exception>
#include <memory>
#include <optional>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

#include "coeur/fil/erreur_fatale.hpp"

namespace orvath::coeur {

namespace {

boost::asio::awaitable<void> attendre_l_arret(fil::Signal::Recepteur arret) {
  // The signal ends the wait whether it is sent or dropped.
  (void)co_await arret.recevoir();
}

}  // namespace

void boucle_du_reseau(DepartDuReseau depart) {
  std::unique_ptr<boost::asio::io_context> contexte;
  try {
    contexte = std::make_unique<boost::asio::io_context>(1);
  } catch (const std::exception& e) {
    erreur_fatale("l'environnement du réseau", e.what());
  }
  const PoigneeReseau poignee = PoigneeReseau::ouvrir(*contexte);
  if (depart.remise.envoyer(poignee).has_value()) erreur_fatale("la poignée du réseau");

  boost::asio::co_spawn(*contexte, attendre_l_arret(std::move(depart.arret)),
                        [&contexte](std::exception_ptr) { contexte->stop(); });
  contexte->run();

  // No new work from here on; the tasks still on the runtime are dropped
  // where they stand, on this thread.
  poignee.fermer();
  contexte.reset();
  depart.remise.lacher();
}

}  // namespace orvath::coeur
