// Where the running core keeps the messaging: the open account (its
// messaging context and its reception), the timers' handle, and the one
// asynchronous lock over the messaging state.
//
// The lock: the bridge's messaging requests hold it for a whole request;
// the direct link's event task and the account's catch-up take it for
// each stretch that applies to the state, and wait for it; the main timer
// task only tries it and holds it for a whole tick. Code that runs under
// it (the effects' executor, the application passes, the replay of
// set-aside envelopes) never takes it again. An account is compared by its
// context's address: a result that comes back after the account was
// replaced is dropped. Master thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <variant>

#include "coeur/app/messagerie/application_messagerie.hpp"
#include "coeur/app/messagerie/contexte_messagerie.hpp"
#include "coeur/app/messagerie/horloge_des_minuteries.hpp"
#include "coeur/fil/verrou_async.hpp"
#include "coeur/messagerie/contexte_de_reception.hpp"

namespace orvath::coeur {
class Minuteries;
}

namespace orvath::coeur::messagerie {

// The reception of the open account: the engine's reception context, the
// application over the messaging state, the collection permit (only ever
// tried) and the catch-up's operation lock (catch-ups run one after the
// other, never interleaved).
struct ReceptionDeLaMessagerie {
  ReceptionDeLaMessagerie(std::shared_ptr<Moteur> moteur, std::shared_ptr<ContexteMessagerie> messagerie)
      : contexte(std::move(moteur), "orvath"), application(std::move(messagerie)) {}
  ContexteDeReception contexte;
  ApplicationMessagerie application;
  fil::VerrouAsync<std::monostate> permis_de_releve;
  fil::VerrouAsync<std::monostate> operation;
  // The account's first catch-up collected the mailbox (the host's own
  // collections wait for it).
  bool premiere_releve_faite = false;
};

struct PlaceDeLaMessagerie {
  // The messaging state's lock (see above).
  fil::VerrouAsync<std::monostate> verrou;
  // The open account; none while no account is open.
  std::shared_ptr<ContexteMessagerie> contexte;
  std::shared_ptr<ReceptionDeLaMessagerie> reception;
  // The timers' handle, made with the first account and kept for the life
  // of the core.
  std::shared_ptr<Minuteries> minuteries;

  // Called once a reception pass saved the state, before its ranks are
  // recorded applied (the test driver stops there).
  std::function<void()> apres_enregistrement;
  // The messaging's wall clock in milliseconds since 1970 (the system's
  // when empty; the test driver fixes it).
  std::function<std::int64_t()> horloge_ms;
  // The monotonic clock of the timers and of the account's deadlines.
  std::shared_ptr<HorlogeDesMinuteries> horloge = horloge_monotone_du_systeme();
  // The least time between two lost-session notices to one device (the
  // test driver lifts it to play a device that keeps asking).
  std::chrono::seconds intervalle_des_avis = intervalle_des_avis_par_defaut;
};

}  // namespace orvath::coeur::messagerie
