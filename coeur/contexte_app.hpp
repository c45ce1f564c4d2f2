#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

namespace orvath::donnees {
class Magasin;
}

namespace orvath::coeur {

class ClientRelais;
class Reglages;
struct EntreesDeLApp;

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
  // The settings store over "reglages.plist" in the data folder.
  std::shared_ptr<Reglages> reglages;
  // The file store the application's domains read and write through.
  std::shared_ptr<donnees::Magasin> magasin_app;
};

// The application context behind its mutex. Lock order: the master state
// first, then this mutex; never the other way round.
struct AppPartagee {
  std::mutex verrou;
  ContexteApp contexte;
};

// Builds the application context of a data folder: the settings store over
// its "reglages.plist" read through the store (a missing file gives empty
// settings; an unreadable or damaged one is journaled by the store and kept
// aside, and the settings start empty without ever replacing it), the store
// handle and the offset from UTC; no relay client yet. Never fails.
std::shared_ptr<AppPartagee> construire_contexte_app(const EntreesDeLApp& entrees);

}  // namespace orvath::coeur
