#pragma once

// The sync registry of the personal space: the synced domains registered
// with it, the registry of each domain (what was last exchanged with the
// account's other devices, entry by entry), the domains set aside because
// their registry does not read on this device, the received batches held
// for domains that are not registered yet, and the problem text shown to
// the user.
//
// Registration (`consulter_registre_synchro`): the first domain of a name
// wins; a later domain of the same name is dropped. A registered domain
// gets its registry from its file (its name followed by ".json" in the sync
// folder) and, at once, the received elements that were held for it.
//
// The receiving side of the sync (applying a received batch) and the
// writing of the pending batches file belong to the messaging engine; the
// registry calls them through the two hooks it is given.
//
// Owned by the master thread; no operation waits.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "donnees/foundation_json/uuid.hpp"

namespace orvath::donnees {
class Magasin;
}

namespace orvath::coeur::pont {

using OctetsUuid = donnees::OctetsUuid;

// The problem text of a domain set aside.
inline constexpr std::string_view texte_synchro_arretee =
    "Une partie de la synchronisation est arrêtée : son registre ne se lit pas sur cet appareil.";

// One entry of a domain's registry.
struct EntreeSynchro {
  std::string hash;  // `empreinte_courte` of the record; empty in some deletion marks
  std::int64_t updated_at = std::numeric_limits<std::int64_t>::min();  // ms since 1970; min = unset
  OctetsUuid space{};
  bool deleted = false;
  bool dirty = false;
  friend bool operator==(const EntreeSynchro&, const EntreeSynchro&) = default;
};

// A domain's registry: entry id (byte order) to entry.
using RegistreDeDomaine = std::map<std::string, EntreeSynchro>;

// One change of one entry, as batches carry it.
struct ElementLot {
  std::string kind;
  std::string id;
  std::optional<std::vector<std::uint8_t>> content;  // absent for a deletion
  std::int64_t at = 0;
  bool deleted = false;
  friend bool operator==(const ElementLot&, const ElementLot&) = default;
};

// A received batch: the space and its elements.
struct Lot {
  OctetsUuid space{};
  std::vector<ElementLot> items;
};

// A received batch held for domains not registered yet.
struct LotEnAttente {
  OctetsUuid space{};
  std::vector<ElementLot> items;
  bool de_moi = false;
  friend bool operator==(const LotEnAttente&, const LotEnAttente&) = default;
};

// What a domain is handed in one application of received changes.
struct ChangementsRecus {
  std::vector<std::string> supprimes;
  std::map<std::string, std::vector<std::uint8_t>> contenus;
  std::map<std::string, OctetsUuid> espaces;
};

// A domain's records for a push: record key to the record's bytes.
using EntreesDeDomaine = std::map<std::string, std::vector<std::uint8_t>>;

// One kind of synced data, held by shared reference. Its operations, in
// their fixed order; the last six have default answers.
class DomaineDeSynchro {
 public:
  virtual ~DomaineDeSynchro() = default;
  // The name: keys the domain, its registry and its registry file.
  virtual std::string nom() const = 0;
  virtual EntreesDeDomaine exporter() = 0;
  virtual void appliquer(const ChangementsRecus& changements) = 0;
  // The space of a record, when the domain knows one.
  virtual std::optional<OctetsUuid> espace_de(std::string_view) const { return std::nullopt; }
  // Whether a received record that differs from a live entry is merged by
  // the domain itself, whatever the times.
  virtual bool fusionne_les_contenus() const { return false; }
  // The digests of the domain's local attachments, by attachment id.
  virtual std::map<std::string, std::string> empreintes_locales() const { return {}; }
  virtual bool suit_le_genre() const { return true; }
  virtual bool concerne(std::string_view) const { return true; }
  // Whether the domain's data is ready for an export pass.
  virtual bool pret() const { return true; }
};

class RegistreDeSynchro {
 public:
  // Applies one received batch (the receiving side of the sync).
  using AppliquerLot = std::function<void(RegistreDeSynchro&, const Lot&, bool de_moi)>;
  // Writes the pending batches file from `lots_en_attente()`.
  using EnregistrerLots = std::function<void(RegistreDeSynchro&)>;
  using Horloge = std::function<std::chrono::steady_clock::time_point()>;

  // `magasin` absent: sync is not set up, and registrations are dropped.
  RegistreDeSynchro(std::shared_ptr<donnees::Magasin> magasin, std::filesystem::path dossier,
                    AppliquerLot appliquer_lot, EnregistrerLots enregistrer_lots,
                    std::function<void()> reveil = {},
                    Horloge horloge = [] { return std::chrono::steady_clock::now(); });

  // Registers `domaine` unless a domain of its name is registered or set
  // aside (the new one is then dropped), or sync is not set up. Its registry
  // file is read: absent, the domain joins with an empty registry; read,
  // with its entries; unreadable on this device, the domain is set aside and
  // the problem text set. Joining replays the held elements of its name.
  void consulter_registre_synchro(std::shared_ptr<DomaineDeSynchro> domaine);

  // Reads the domain's registry file again (for a domain set aside):
  // answers whether it read. When it read, the registry replaces the one in
  // memory; a domain set aside leaves that state and joins the registered
  // domains. When it did not read, the domain is set aside and the problem
  // text set.
  bool charger_registre_de_domaine(const std::shared_ptr<DomaineDeSynchro>& domaine);

  // Retries every domain set aside, in name order; clears the problem text
  // when none stays aside and the text was the set-aside text.
  void relire_registres_arretes();

  // Appends the domain to the registered ones, then splits the held batches
  // against its name: when some held element is its, the others stay held
  // (batches left empty go), the pending file is rewritten, and the
  // domain's elements of each batch are applied in their stored order with
  // the batch's stored flag.
  void inscrire_domaine_synchro(std::shared_ptr<DomaineDeSynchro> domaine);

  // Marks a domain's data changed: the name joins the changed set (once),
  // the moment is stamped on the monotonic clock, the sync task is woken.
  void marquer_domaine_change(std::string_view nom);

  // The two lists of (elements whose kind is one of `noms`, the others),
  // each in input order.
  static std::pair<std::vector<ElementLot>, std::vector<ElementLot>> trier_par_domaine(
      std::span<const ElementLot> elements, const std::set<std::string, std::less<>>& noms);

  bool synchro_prete() const noexcept { return magasin_ != nullptr; }
  const std::filesystem::path& dossier() const noexcept { return dossier_; }
  const std::shared_ptr<donnees::Magasin>& magasin() const noexcept { return magasin_; }

  const std::vector<std::shared_ptr<DomaineDeSynchro>>& domaines() const noexcept { return domaines_; }
  const std::map<std::string, std::shared_ptr<DomaineDeSynchro>, std::less<>>& domaines_arretes() const noexcept {
    return domaines_arretes_;
  }
  std::map<std::string, RegistreDeDomaine, std::less<>>& registres() noexcept { return registres_; }
  const std::map<std::string, RegistreDeDomaine, std::less<>>& derniere_ecriture() const noexcept {
    return derniere_ecriture_;
  }
  std::vector<LotEnAttente>& lots_en_attente() noexcept { return lots_en_attente_; }
  const std::optional<std::string>& probleme() const noexcept { return probleme_; }
  void definir_probleme(std::optional<std::string> texte) { probleme_ = std::move(texte); }
  const std::set<std::string, std::less<>>& domaines_changes() const noexcept { return domaines_changes_; }
  // Takes the changed set out (for the push), leaving it empty.
  std::set<std::string, std::less<>> prendre_domaines_changes();
  std::optional<std::chrono::steady_clock::time_point> dernier_changement() const noexcept {
    return dernier_changement_;
  }

 private:
  bool connu(std::string_view nom) const;
  // Reads the file: the registry, nothing when absent, or the error.
  std::expected<std::optional<RegistreDeDomaine>, std::string> lire_registre(std::string_view nom);
  void mettre_de_cote(const std::shared_ptr<DomaineDeSynchro>& domaine, std::string nom);

  std::shared_ptr<donnees::Magasin> magasin_;
  std::filesystem::path dossier_;
  AppliquerLot appliquer_lot_;
  EnregistrerLots enregistrer_lots_;
  std::function<void()> reveil_;
  Horloge horloge_;

  std::vector<std::shared_ptr<DomaineDeSynchro>> domaines_;
  std::map<std::string, std::shared_ptr<DomaineDeSynchro>, std::less<>> domaines_arretes_;
  std::map<std::string, RegistreDeDomaine, std::less<>> registres_;
  std::map<std::string, RegistreDeDomaine, std::less<>> derniere_ecriture_;
  std::vector<LotEnAttente> lots_en_attente_;
  std::optional<std::string> probleme_;
  std::set<std::string, std::less<>> domaines_changes_;
  std::optional<std::chrono::steady_clock::time_point> dernier_changement_;
};

// A domain's registry file: {"entries": {id: {"hash", "updatedAt",
// "space", "deleted", "dirty"}}}. Every member is required; "updatedAt" is
// an integer (the bit pattern of a signed 64-bit value when written
// unsigned); "space" an upper-case or lower-case UUID text. A key given
// twice keeps its last value.
std::expected<RegistreDeDomaine, std::string> lire_registre_de_domaine(std::string_view texte);

}  // namespace orvath::coeur::pont
