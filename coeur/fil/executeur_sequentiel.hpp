#pragma once

// The waits of the core (`PointDeReveil`, `UnCoup`, `CanalAsync`, `tous`,
// `VerrouAsync`) need an executor that never runs two handlers of the
// waiting coroutine at once: a waker posts to the waiter's executor, and
// that post must not overtake the waiter on its way to parking.
//
// An executor is sequential when it is a strand, or an `io_context` built
// with the concurrency hint 1 (the core's master and network threads, and a
// runtime run by one thread in tests). A runtime run by several threads
// (the core environment) gives each task its own strand.
//
//   boost::asio::co_spawn(boost::asio::make_strand(contexte), tache(), detache);
//
// In debug and sanitizer builds (`ORVATH_VERIFICATIONS`), a wait on any other
// executor is a fatal error that names the wait; elsewhere the check costs
// nothing.

#include <string_view>

#include <boost/asio/any_io_executor.hpp>

namespace orvath::coeur::fil {

#if !defined(NDEBUG) || defined(ORVATH_VERIFICATIONS)
inline constexpr bool verifications_des_fils = true;
#else
inline constexpr bool verifications_des_fils = false;
#endif

// True when handlers posted to `executeur` run one at a time, in order.
bool est_sequentiel(const boost::asio::any_io_executor& executeur) noexcept;

[[noreturn]] void refuser_l_executeur(const boost::asio::any_io_executor& executeur, std::string_view qui) noexcept;

// Fatal error "une attente du cœur sur un exécuteur à plusieurs fils sans
// brin : <qui> (<type of the executor>)" when checks are on and `executeur`
// is not sequential.
inline void exiger_un_executeur_sequentiel(const boost::asio::any_io_executor& executeur,
                                           std::string_view qui) noexcept {
  if constexpr (verifications_des_fils) {
    if (!est_sequentiel(executeur)) refuser_l_executeur(executeur, qui);
  }
}

}  // namespace orvath::coeur::fil
