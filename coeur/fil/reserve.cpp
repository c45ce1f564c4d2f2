#include "coeur/fil/reserve.hpp"

#include <exception>
#include <optional>
#include <system_error>
#include <utility>

#include "coeur/fil/erreur_fatale.hpp"
#include "coeur/fil/un_coup.hpp"

namespace orvath::coeur {

void boucle_de_la_reserve(std::shared_ptr<ReceptionDeLaReserve> reception) {
  for (;;) {
    std::optional<Travail> travail;
    {
      std::unique_lock<std::mutex> garde(reception->verrou, std::defer_lock);
      try {
        garde.lock();
      } catch (const std::system_error& e) {
        erreur_fatale("réserve", e.what());
      }
      travail = reception->recepteur.recevoir();
    }
    if (!travail) break;
    (*travail)();
  }
  // The last worker to end frees the receiving side.
  reception.reset();
}

namespace {

boost::asio::awaitable<void> attendre_la_reserve(bool envoye, fil::Signal::Recepteur fin) {
  if (!envoye) erreur_fatale("la réserve est arrêtée");
  const std::optional<std::monostate> fini = co_await fin.recevoir();
  if (!fini) erreur_fatale("un travail de la réserve a paniqué");
  co_return;
}

}  // namespace

boost::asio::awaitable<void> dans_la_reserve(const ExpediteurReserve& reserve, Travail travail) {
  auto [fin, attente] = fil::Signal::creer();
  Travail emballe = [travail = std::move(travail), fin = std::move(fin)]() mutable {
    travail();
    // Drop the caller's closure (and what it holds) before telling that it ended.
    travail = nullptr;
    fin.envoyer({});
  };
  const bool envoye = !reserve.envoyer(std::move(emballe)).has_value();
  return attendre_la_reserve(envoye, std::move(attente));
}

}  // namespace orvath::coeur
