#pragma once
// The desktop host's handle of the started core, built by the core start
// (demarrage_du_coeur.hpp): what the host's tasks reach the core through.
// Shared by reference counting; long-lived tasks hold it weakly, so that it
// ends with the core. The master handle's registration slot keeps the first
// one weakly, for the core's topic subscriber.

#include <memory>
#include <string>

#include "bureau/coeur/cache_des_requetes.hpp"
#include "bureau/coeur/sujets_changes.hpp"
#include "bureau/coeur/table_des_identifiants.hpp"

namespace orvath::coeur {
class Maitre;
struct AppPartagee;
namespace messagerie {
class HoteDeLAppareil;
}
}  // namespace orvath::coeur

namespace orvath::bureau {

struct HoteDuCoeur {
  // The core's master-thread handle.
  std::shared_ptr<coeur::Maitre> maitre;
  // The feature application context of the open account.
  std::shared_ptr<coeur::AppPartagee> app;
  // The account's host, whose journal `journaliser` writes to.
  std::shared_ptr<coeur::messagerie::HoteDeLAppareil> compte;
  // The host's tables, empty at the start.
  std::shared_ptr<CacheDesRequetes> cache = std::make_shared<CacheDesRequetes>();
  std::shared_ptr<SujetsChanges> sujets = std::make_shared<SujetsChanges>();
  std::shared_ptr<TableDesIdentifiants> identifiants = std::make_shared<TableDesIdentifiants>();

  // Appends one line to the host log, stamped with the local time.
  // Callable from any thread.
  void journaliser(std::string ligne) const;
};

}  // namespace orvath::bureau
