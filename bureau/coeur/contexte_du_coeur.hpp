#pragma once
// The core host context: the opened core as the desktop host holds it,
// built by the account opening (`ouvrir_compte_du_coeur`,
// demarrage_du_coeur.hpp) and shared by reference counting by the screens'
// bridge, every source and the host's tasks, which hold it until they end.
// The master handle's registration slot keeps the first one weakly.
//
// Thread safety: the pointers are set once before the context is shared and
// never changed; each table behind them has its own lock.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "bureau/coeur/arret_du_coeur.hpp"
#include "bureau/coeur/cache_des_requetes.hpp"
#include "bureau/coeur/horloge_du_hote.hpp"
#include "bureau/coeur/sujets_changes.hpp"
#include "bureau/coeur/table_des_identifiants.hpp"

namespace orvath::coeur {
class Maitre;
struct AppPartagee;
namespace messagerie {
class HoteDeLAppareil;
struct PlaceDeLaMessagerie;
}  // namespace messagerie
}  // namespace orvath::coeur

namespace orvath::bureau {

class AvatarsDesMembres;
class ErreursDesFils;
class FilsOuverts;
class Frappes;
class MediasAffiches;
class ProfilsDemandes;
class RegistreDeLaVue;
class RegistreDImages;
class ServiceDesCommunautes;

// The program's folders as the host reads them: the data folder, the
// core's folder "Zerval" inside it (the account's files, the messages'
// background image), the secrets folder and the log file.
struct DossiersDuCoeur {
  std::filesystem::path donnees;
  std::filesystem::path zerval;
  std::filesystem::path secrets;
  std::filesystem::path journal;
};

// The host's community handler: answers a community request's text
// (nothing when it declines it, which sends it on to the core). Empty until
// the communities' host side is wired.
using TraitantDesCommunautes =
    std::function<boost::asio::awaitable<std::optional<std::string>>(std::string nom, std::string arguments)>;

struct ContexteDuCoeur {
  // Makes the host's tables, empty.
  ContexteDuCoeur();

  // The core's master-thread handle, and the stop that ends every post to it.
  std::shared_ptr<coeur::Maitre> maitre;
  std::shared_ptr<ArretDuCoeur> arret = std::make_shared<ArretDuCoeur>();
  // The feature application context of the open account (the settings store).
  std::shared_ptr<coeur::AppPartagee> app;
  // The platform object of the account, whose journal `journaliser` writes to.
  std::shared_ptr<coeur::messagerie::HoteDeLAppareil> compte;
  DossiersDuCoeur dossiers;
  std::shared_ptr<const HorlogeDuHote> horloge = horloge_du_systeme();
  // The wall clock in milliseconds since 1970 (0 before 1970).
  std::function<std::int64_t()> maintenant_ms;
  // The host's tables, empty at the start.
  std::shared_ptr<CacheDesRequetes> cache = std::make_shared<CacheDesRequetes>();
  std::shared_ptr<SujetsChanges> sujets = std::make_shared<SujetsChanges>();
  std::shared_ptr<TableDesIdentifiants> identifiants = std::make_shared<TableDesIdentifiants>();
  TraitantDesCommunautes communautes;
  // The tables of the data sources: the view registry "la vue" with its
  // shown items, the open threads, the typing signals, the shown media,
  // the thread error notes, the member photos, the requested profiles and
  // the images of the private conversations.
  std::shared_ptr<RegistreDeLaVue> vue;
  std::shared_ptr<FilsOuverts> fils_ouverts;
  std::shared_ptr<Frappes> frappes;
  std::shared_ptr<MediasAffiches> medias_affiches;
  std::shared_ptr<ErreursDesFils> erreurs_des_fils;
  std::shared_ptr<AvatarsDesMembres> avatars_des_membres;
  std::shared_ptr<ProfilsDemandes> profils_demandes;
  std::shared_ptr<RegistreDImages> images;
  // The messaging of the open account, touched on the master thread only;
  // empty until the messaging opened.
  std::shared_ptr<coeur::messagerie::PlaceDeLaMessagerie> messagerie;
  // The communities service of the account; none until it is opened.
  std::shared_ptr<ServiceDesCommunautes> service_communautes;

  // Appends one line to the host log, stamped with the local time.
  // Callable from any thread.
  void journaliser(std::string ligne) const;
};

}  // namespace orvath::bureau
