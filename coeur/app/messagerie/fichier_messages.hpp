// The message store file "messages.json" and the thumbnails folder
// "Vignettes" of the messaging folder, and the messaging disk object that
// writes them (`DisqueMessagerie`, shared by the core).
//
// "messages.json" is one compact dialect object ("/" escaped, keys in this
// order, all eight always present): "messages" (the records, ascending id
// order, never with their "photo"), "reads", "reactions", "delivered",
// "deliveredLog", "readLog", "stored", "cleared". Tables keyed by ids are
// flat lists [UUID, value, ...] in ascending id order at every level.
// Dates are milliseconds since 1970. Each message's thumbnail is the file
// "Vignettes/{UUID}.jpg", written once, never rewritten.
//
// The history is written whole on every save, and only once it was loaded
// (`charger_messages`): a file that could not be loaded is never replaced
// by an empty history. An unreadable file is set aside (".illisible", with
// a journal line) and the history starts empty, so that one damaged file
// never blocks reception and saves for good.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "coeur/app/messagerie/historique.hpp"
#include "coeur/messagerie/hote_de_l_appareil.hpp"
#include "donnees/magasin.hpp"

namespace orvath::coeur::messagerie {

inline constexpr std::string_view nom_du_fichier_messages = "messages.json";
inline constexpr std::string_view nom_des_vignettes = "Vignettes";

struct Annuaire;

class DisqueMessagerie {
 public:
  DisqueMessagerie(std::filesystem::path dossier, std::shared_ptr<donnees::Magasin> magasin,
                   std::shared_ptr<HoteDeLAppareil> plateforme);

  const std::filesystem::path& dossier() const noexcept { return dossier_; }
  donnees::Magasin& magasin() const noexcept { return *magasin_; }
  const std::shared_ptr<HoteDeLAppareil>& plateforme() const noexcept { return plateforme_; }
  std::filesystem::path chemin_des_messages() const { return dossier_ / nom_du_fichier_messages; }
  std::filesystem::path chemin_de_vignette(const Id16& id) const;

  // True when the last `enregistrer_messages` did not write the file.
  bool echec_d_enregistrement() const;

 private:
  friend bool enregistrer_messages(DisqueMessagerie&, const HistoriqueDesMessages&);
  friend void retirer_vignette(DisqueMessagerie&, const Id16&);
  friend bool charger_messages(DisqueMessagerie&, HistoriqueDesMessages&);
  friend bool sauvegarder_annuaire(DisqueMessagerie&, const Annuaire&);
  friend void oublier_annuaire_sauvegarde(DisqueMessagerie&);

  std::filesystem::path dossier_;
  std::shared_ptr<donnees::Magasin> magasin_;
  std::shared_ptr<HoteDeLAppareil> plateforme_;
  mutable std::mutex vignettes_mutex_;  // "vignettes"
  std::optional<std::set<Id16>> vignettes_;
  mutable std::mutex echec_mutex_;  // "échec"
  bool echec_ = false;
  std::mutex sauvegarde_mutex_;  // "sauvegarde"
  std::shared_ptr<const Annuaire> sauvegarde_;
};

// The file's bytes for the history (photos left out); the first value that
// cannot be written (a number that is not finite) fails it.
std::expected<std::vector<std::uint8_t>, donnees::ErreurJson> encoder_fichier_messages(
    const HistoriqueDesMessages& historique);

// The eight tables read back into a history (display orders rebuilt,
// side tables empty); the first error of the reader fails it.
std::expected<HistoriqueDesMessages, donnees::ErreurJson> lire_fichier_messages(
    std::span<const std::uint8_t> octets);

// Writes the missing thumbnails, then "messages.json"; true when the file
// was written. Records the outcome in the save-failed flag.
bool enregistrer_messages(DisqueMessagerie& disque, const HistoriqueDesMessages& historique);

// Deletes a message's thumbnail file (a tombstone or a cleared message).
void retirer_vignette(DisqueMessagerie& disque, const Id16& id);

// Loads "messages.json" and the thumbnails into `historique`, keeping the
// messages that `historique` already holds and the file lacks. True when
// the history counts as loaded: read, absent, or set aside because it did
// not read (journaled). False only when an unreadable file could not be
// moved aside: the history then stays unloaded and the file untouched.
bool charger_messages(DisqueMessagerie& disque, HistoriqueDesMessages& historique);

}  // namespace orvath::coeur::messagerie
