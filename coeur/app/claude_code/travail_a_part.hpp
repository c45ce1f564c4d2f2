#pragma once

// Blocking work handed to a short-lived thread of its own, whose result
// comes back once through a one-shot channel: the master thread awaits the
// receiver without blocking. The thread is detached and owns everything it
// works on; when the receiver has gone, the result is dropped. A thread that
// cannot be started, or work that ends without a result, leaves the
// receiver with nothing.

#include <string>
#include <type_traits>
#include <utility>

#include "coeur/fil/fil_nomme.hpp"
#include "coeur/fil/un_coup.hpp"

namespace orvath::coeur::claude_code {

template <typename Travail>
auto lancer_a_part(std::string nom, Travail travail) {
  using Resultat = std::invoke_result_t<Travail&>;
  auto [envoyeur, recepteur] = fil::UnCoup<Resultat>::creer();
  auto fil = lancer_fil(std::move(nom), pile_par_defaut,
                        [envoyeur = std::move(envoyeur), travail = std::move(travail)]() mutable {
                          envoyeur.envoyer(travail());
                        });
  if (fil) fil->detacher();
  return std::move(recepteur);
}

}  // namespace orvath::coeur::claude_code
