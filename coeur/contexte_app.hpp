#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

namespace orvath::coeur {

class ClientRelais;

// The feature application's context (notes, spaces, documents, agenda,
// reminders, shopping and the settings store), built once by `obtenir_app`
// and shared behind a mutex because its handles reach worker threads. The
// members below are the ones the master state itself sets; the
// application's modules add the stores of their domains beside them.
struct ContexteApp {
  // The local offset from UTC in seconds, asked of the host clock when the
  // context was built.
  std::int64_t decalage_utc = 0;
  // The context's own copy of the master's relay client.
  std::shared_ptr<const ClientRelais> client_relais;
};

// The application context behind its mutex. Lock order: the master state
// first, then this mutex; never the other way round.
struct AppPartagee {
  std::mutex verrou;
  ContexteApp contexte;
};

}  // namespace orvath::coeur
