#include "coeur/fil/executeur_sequentiel.hpp"

#include <boost/asio/detail/concurrency_hint.hpp>
#include <boost/asio/detail/scheduler.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>

#include <cstdlib>
#include <string>
#include <typeinfo>

#include <cxxabi.h>

#include "coeur/fil/erreur_fatale.hpp"

namespace orvath::coeur::fil {

namespace {

namespace asio = boost::asio;

// The io_context executors an `any_io_executor` may hold: plain, and with
// outstanding work tracked (what co_spawn and work guards prefer).
using ExecuteurSimple = asio::io_context::executor_type;
using ExecuteurSuivi = asio::io_context::basic_executor_type<std::allocator<void>, 4>;

// Asio 1.74's `target<E>()` answers for any executor whose erased functions
// look alike (a thread pool's passes for an io_context's): compare the
// type first.
template <class E>
const E* cible(const asio::any_io_executor& executeur) {
  return executeur.target_type() == typeid(E) ? executeur.target<E>() : nullptr;
}

template <class E>
bool contexte_a_un_fil(const asio::any_io_executor& executeur) {
  const E* e = cible<E>(executeur);
  if (e == nullptr) return false;
  // The hint given at construction; Asio keeps it in the context's
  // scheduler, which is the io_context's implementation on this platform.
  const int indice = asio::use_service<asio::detail::scheduler>(e->context()).concurrency_hint();
  return indice == 1 || !BOOST_ASIO_CONCURRENCY_HINT_IS_LOCKING(SCHEDULER, indice);
}

}  // namespace

bool est_sequentiel(const asio::any_io_executor& executeur) noexcept {
  if (cible<asio::strand<ExecuteurSimple>>(executeur) != nullptr ||
      cible<asio::strand<ExecuteurSuivi>>(executeur) != nullptr ||
      cible<asio::strand<asio::any_io_executor>>(executeur) != nullptr) {
    return true;
  }
  return contexte_a_un_fil<ExecuteurSimple>(executeur) || contexte_a_un_fil<ExecuteurSuivi>(executeur);
}

void refuser_l_executeur(const asio::any_io_executor& executeur, std::string_view qui) noexcept {
  int etat = 0;
  char* type = abi::__cxa_demangle(executeur.target_type().name(), nullptr, nullptr, &etat);
  const std::string cause = std::string(qui) + " (" + (type != nullptr ? type : executeur.target_type().name()) + ")";
  std::free(type);
  coeur::erreur_fatale("une attente du cœur sur un exécuteur à plusieurs fils sans brin", cause);
}

}  // namespace orvath::coeur::fil
