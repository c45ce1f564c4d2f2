#pragma once
// Waits on the master thread for tasks of the core environment that may
// outlive the core: the account opening, the host's start. Where the
// core's own waits treat a lost answer as a fatal error, these give
// nothing once the stop is announced: no job is posted after the
// announcement, and a job dropped unrun because the master thread ended
// answers nothing instead of stopping the program.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <memory>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "bureau/coeur/arret_du_coeur.hpp"
#include "coeur/fil/un_coup.hpp"
#include "coeur/maitre.hpp"

namespace orvath::bureau {

namespace detail_attente {

template <class R>
boost::asio::awaitable<std::optional<R>> recevoir_ou_rien(typename coeur::fil::UnCoup<R>::Recepteur reception) {
  auto operation = reception.recevoir();
  std::optional<R> resultat = co_await std::move(operation);
  co_return resultat;
}

}  // namespace detail_attente

// Has the master thread place the work that `fabrique(contexte)` makes, as
// `coeur::sur_fil_maitre` does, and awaits its result without blocking;
// nothing when the stop was announced before the job was posted, or when
// the master thread ended before the work gave its result.
template <class Fabrique>
auto sur_fil_maitre_sauf_arret(const coeur::Maitre& maitre, ArretDuCoeur& arret, Fabrique fabrique)
    -> boost::asio::awaitable<std::optional<coeur::detail_maitre::ResultatDe<Fabrique>>> {
  using R = coeur::detail_maitre::ResultatDe<Fabrique>;
  auto canal = coeur::fil::UnCoup<R>::creer();
  arret.si_en_marche(
      [&] { coeur::detail_maitre::poster_avec_reponse(maitre, std::move(fabrique), std::move(canal.first)); });
  // Not posted: the sender is dropped here and the wait gives nothing.
  return detail_attente::recevoir_ou_rien<R>(std::move(canal.second));
}

// Runs one named request of the bridge on the master thread, as
// `coeur::requete_nommee` does; its answer text, or nothing as above.
boost::asio::awaitable<std::optional<std::string>> requete_sauf_arret(const coeur::Maitre& maitre,
                                                                      ArretDuCoeur& arret, std::string nom,
                                                                      std::string arguments);

}  // namespace orvath::bureau
