// The reception registry: the engine's persistent memory of the mailbox it
// reads (handled ranks, ranks to acknowledge, announcements, claims of other
// processes) and its own state (pre-keys, sessions), as one record kept in
// the sealed file "reception" of the account's registry folder.
//
// Sealed file: 12-byte nonce, AES-256-GCM ciphertext, 16-byte tag, under
// the registry key with the file's own name as associated data; the plain
// content is the record in compact dialect text. Registry folder:
//   "reception"                   the record;
//   "reception.verrou"            the storage lock's file;
//   "recus"                       created with the handle (reception journal);
//   "reception.illisible-{secs}"  a record that did not open or decode;
//   "etat", "accuses", "apercus"  the older split layout, migrated once.
//
// Every load and write happens inside a registry transaction
// (`avec_registre_de_reception`), under the storage lock: one transaction
// at a time per folder, in this process and across processes.
#pragma once

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "coeur/messagerie/etat_du_moteur.hpp"
#include "coeur/pont/verrou_de_stockage.hpp"
#include "donnees/magasin.hpp"
#include "protocole/canon.hpp"
#include "protocole/cle.hpp"

namespace orvath::coeur::messagerie {

enum class EtatDAnnonce : std::uint8_t { Aucune, EnAttente, Reservee, Faite };

// A read mark carried by an envelope from one of the user's own devices.
struct LecturePropre {
  protocole::Octets conversation;
  std::int64_t date = 0;  // milliseconds since 1970, as the content gave it
  friend bool operator==(const LecturePropre&, const LecturePropre&) = default;
};

// A claim on the reception work held by one process.
struct Bail {
  std::string proprietaire;
  double jusqu_a = 0;  // seconds since 2001-01-01
  std::int32_t processus = 0;
  friend bool operator==(const Bail&, const Bail&) = default;
};

// One handled envelope.
struct EntreeTraitee {
  double date = 0;
  std::optional<protocole::Identifiant16> message;
  bool alerte = false;
  EtatDAnnonce annonce = EtatDAnnonce::Aucune;
  bool journal = false;
  bool appliquee = false;
  std::optional<double> deposee;
  std::optional<LecturePropre> lecture_propre;
  friend bool operator==(const EntreeTraitee&, const EntreeTraitee&) = default;
};

// The registry record. Ordered maps are vectors of pairs with unique keys,
// in insertion order. Dates compare as numbers: a NaN never equals itself,
// so a record holding one always counts as changed.
struct EtatDeReception {
  protocole::Octets boite;
  EtatDuMoteur moteur;
  std::vector<std::int64_t> accuses;
  std::vector<std::pair<std::int64_t, EntreeTraitee>> traitees;
  std::optional<Bail> bail;
  std::vector<std::pair<std::int64_t, double>> reservees_par_extension;
  std::vector<std::pair<std::int64_t, double>> montrees_par_extension;
  std::vector<std::pair<protocole::Identifiant16, double>> annoncees_avant;
  friend bool operator==(const EtatDeReception&, const EtatDeReception&) = default;
};

struct ErreurDeRegistre {
  enum class Genre : std::uint8_t {
    FichierIllisible,    // a registry file exists but cannot be read
    VerrouIndisponible,  // the storage lock was not obtained
    Echec,               // an I/O or writer failure, described by `texte`
  };
  Genre genre = Genre::Echec;
  std::string texte;

  // The French text for journals: the kind's meaning, with the text.
  std::string affichage() const;
  friend bool operator==(const ErreurDeRegistre&, const ErreurDeRegistre&) = default;
};

struct ChargementDuRegistre {
  EtatDeReception etat;
  // The record differs from the file or was rebuilt: write it back.
  bool a_ecrire = false;
  // The older split files were migrated: delete them once written.
  bool anciens_fichiers = false;
};

// What the registry draws: the wall clock, milliseconds since 1970.
using HorlogeMs = std::function<std::int64_t()>;

// The registry handle of one account, shared by every engine task for the
// life of the account. Not copyable: hold it through a shared pointer.
class RegistreDeReception {
 public:
  const std::filesystem::path& dossier() const noexcept { return dossier_; }
  const protocole::Octets& boite() const noexcept { return boite_; }
  const std::shared_ptr<pont::VerrouDeStockage>& verrou() const noexcept { return verrou_; }
  donnees::Magasin& magasin() const noexcept { return *magasin_; }
  const protocole::Cle32& cle() const noexcept { return cle_; }
  std::int64_t maintenant_ms() const { return horloge_(); }

  // Replaces the identifiers of messages announced before the registry
  // existed in its present form (read once by the migration).
  void fixer_annonces_anterieures(std::vector<protocole::Identifiant16> ids);

  // How many loads were served from the cache (tests and journals).
  std::uint64_t lectures_depuis_le_cache() const;

 private:
  friend std::expected<std::shared_ptr<RegistreDeReception>, ErreurDeRegistre>
  nouveau_registre_de_reception(std::filesystem::path, protocole::VueOctets, const protocole::Cle32&,
                                std::shared_ptr<donnees::Magasin>, HorlogeMs);
  friend std::expected<ChargementDuRegistre, ErreurDeRegistre> charger_registre_de_reception(
      RegistreDeReception&);
  friend std::expected<void, ErreurDeRegistre> ecrire_registre_de_reception(RegistreDeReception&,
                                                                           const EtatDeReception&);
  friend void effacer_registre_de_reception(RegistreDeReception&);

  // Size, inode and modification time of "reception".
  struct Empreinte {
    std::uint64_t taille = 0;
    ino_t inode = 0;
    std::int64_t secondes = 0;
    std::int64_t nanosecondes = 0;
    friend bool operator==(const Empreinte&, const Empreinte&) = default;
  };
  static std::optional<Empreinte> empreinte_de(const std::filesystem::path& chemin);

  RegistreDeReception(const protocole::Cle32& cle) : cle_(cle) {}

  std::filesystem::path dossier_;
  protocole::Octets boite_;
  std::shared_ptr<pont::VerrouDeStockage> verrou_;
  std::shared_ptr<donnees::Magasin> magasin_;
  protocole::Cle32 cle_;
  HorlogeMs horloge_;
  mutable std::mutex cache_mutex_;  // "cache"
  std::optional<std::pair<Empreinte, EtatDeReception>> cache_;
  std::uint64_t lectures_du_cache_ = 0;
  std::mutex annonces_mutex_;  // "annonces"
  std::vector<protocole::Identifiant16> annonces_anterieures_;
};

// Makes the handle of the registry folder `dossier` and creates its "recus"
// folder. `magasin` opens files the store's local seal wrapped; `horloge`
// defaults to the wall clock.
std::expected<std::shared_ptr<RegistreDeReception>, ErreurDeRegistre> nouveau_registre_de_reception(
    std::filesystem::path dossier, protocole::VueOctets boite, const protocole::Cle32& cle,
    std::shared_ptr<donnees::Magasin> magasin, HorlogeMs horloge = {});

// Loads the record. A file that does not open or decode is set aside and a
// fresh record comes back with `a_ecrire`; a record of another mailbox is
// reset (its acknowledgements, reservations, shown marks, lease and applied
// entries dropped); without "reception" the older split files are migrated.
// A load whose file is unchanged since this handle last read or wrote it is
// served from the cache. Called under the storage lock.
std::expected<ChargementDuRegistre, ErreurDeRegistre> charger_registre_de_reception(
    RegistreDeReception& registre);

// Writes the record whole, sealed, atomically and durably. The previous
// file stays on any failure. Called under the storage lock.
std::expected<void, ErreurDeRegistre> ecrire_registre_de_reception(RegistreDeReception& registre,
                                                                  const EtatDeReception& etat);

// Deletes the older split files ("etat", "accuses", the folder "apercus")
// and empties the announced-earlier list; failures are ignored.
void effacer_registre_de_reception(RegistreDeReception& registre);

// Marks a rank handled without content: appends an entry (applied, no
// message, announcement none) unless one exists, removes its reservation,
// and adds it to the ranks to acknowledge unless there.
void noter_rang_traite(EtatDeReception& etat, std::int64_t rang, double date);

// The record as text, and back (the plain content of "reception").
std::expected<std::string, donnees::ErreurJson> encoder_etat_de_reception(const EtatDeReception& etat);
std::expected<EtatDeReception, donnees::ErreurJson> decoder_etat_de_reception(
    std::span<const std::uint8_t> texte);

// The registry transaction: takes the storage lock (10 s), loads, runs
// `changer` on a copy, writes the copy when it differs from what was loaded
// or the load asks for it, deletes the older files after a successful
// write of a migrated record, and releases the lock. The change's result is
// dropped when the write fails.
template <class R, class F>
boost::asio::awaitable<std::expected<R, ErreurDeRegistre>> avec_registre_de_reception(
    std::shared_ptr<RegistreDeReception> registre, F changer) {
  auto garde = co_await pont::prendre_verrou_de_stockage(registre->verrou(), pont::limite_de_stockage);
  if (!garde) {
    co_return std::unexpected(ErreurDeRegistre{ErreurDeRegistre::Genre::VerrouIndisponible, garde.error()});
  }
  auto charge = charger_registre_de_reception(*registre);
  if (!charge) co_return std::unexpected(charge.error());
  EtatDeReception apres = charge->etat;
  R resultat = changer(apres);
  if (charge->a_ecrire || !(apres == charge->etat)) {
    auto ecrit = ecrire_registre_de_reception(*registre, apres);
    if (!ecrit) co_return std::unexpected(ecrit.error());
    if (charge->anciens_fichiers) effacer_registre_de_reception(*registre);
  }
  co_return resultat;
}

// The read-only transaction: the record as loaded, with any repair of the
// load already written back.
boost::asio::awaitable<std::expected<EtatDeReception, ErreurDeRegistre>> copie_du_registre_de_reception(
    std::shared_ptr<RegistreDeReception> registre);

// Receives the identifiers of messages to announce, in one list.
using PuitsDAnnonces = std::function<void(std::vector<protocole::Identifiant16>)>;

// After received content was applied: every handled entry whose
// announcement is pending and that is applied (or whose rank is in
// `rangs_appliques`), restricted to `rangs_d_interet` when given, becomes
// done in rank order; the messages of those entries go to `puits`, except
// an entry counted as applied only through `rangs_appliques` whose message
// is not in `messages_en_suspens`. Handed messages leave
// `messages_en_suspens`. Any failure ends it silently: the entries stay
// pending and the next run finds them. The two sets belong to the master
// thread and must outlive the task.
boost::asio::awaitable<void> mettre_a_jour_registre(std::shared_ptr<RegistreDeReception> registre,
                                                    const std::set<std::int64_t>& rangs_appliques,
                                                    std::set<protocole::Identifiant16>& messages_en_suspens,
                                                    PuitsDAnnonces puits,
                                                    std::optional<std::set<std::int64_t>> rangs_d_interet = {});

}  // namespace orvath::coeur::messagerie
