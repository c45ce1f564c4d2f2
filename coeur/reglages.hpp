// The settings table kept in "reglages.plist": settings grouped by domain,
// read and changed by the program in a working table, saved whole as a
// binary property list through the store (sealed like every state file).
//
// Under the lock "réglages" the table holds the path of its file, the
// working table, the snapshot of the file's last loaded content and the
// reload flag. The file is loaded when the table is built and again before
// a save whenever the flag is set; a reload only adds what the working
// table lacks. A save gives up while the flag stays set, so a file that
// could not be read is never replaced by a table that never saw it.
//
// The program's own settings live in one domain of the table, the
// account's scope: `lire`, `ecrire` and the settings readers below work
// there, by key alone. Values of any kind may be stored; the desktop writes
// booleans, integers, reals and texts, and older files bring dates, data,
// lists and dictionaries.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "donnees/plist.hpp"

namespace orvath::donnees {
class Magasin;
}

namespace orvath::coeur {

// The domain of the account's scope.
inline constexpr std::string_view espace_du_compte = "orvath";

class Reglages {
 public:
  // Builds the table over `chemin` and loads the file; `espace` is the
  // domain of the account's scope.
  Reglages(std::filesystem::path chemin, std::shared_ptr<donnees::Magasin> magasin,
           std::string espace = std::string(espace_du_compte));

  Reglages(const Reglages&) = delete;
  Reglages& operator=(const Reglages&) = delete;

  // The working value of a setting, if any.
  std::optional<donnees::ValeurPlist> valeur(std::string_view espace, std::string_view cle) const;
  // Sets a setting in the working table (saved by `enregistrer`).
  void definir(const std::string& espace, const std::string& cle, donnees::ValeurPlist valeur);
  // Removes a setting from the working table; whether it was there.
  bool retirer(std::string_view espace, std::string_view cle);

  const std::string& espace() const noexcept { return espace_; }
  // A copy of the value under `cle` in the account's scope.
  std::optional<donnees::ValeurPlist> lire(std::string_view cle) const;
  // Stores the value under `cle` in the account's scope, or removes the key
  // when given none. Does not save.
  void ecrire(std::string_view cle, std::optional<donnees::ValeurPlist> valeur);

  // Asks for a reload before the next save (the file was replaced on disk).
  void marquer_a_relire();
  bool a_relire() const;
  donnees::TableDesEspaces instantane() const;

  // Saves the working table: reloads first when the flag is set, gives up
  // (false) when it is still set, else writes the file sealed through the
  // store and answers whether the write succeeded.
  bool enregistrer();

 private:
  mutable std::mutex mutex_;  // "réglages"
  donnees::TableDeReglages table_;
  std::shared_ptr<donnees::Magasin> magasin_;
  const std::string espace_;
};

// --- Settings readers (the lock is held only while copying) ---------------

// A copy of the value stored under `cle`, or none when absent.
std::optional<donnees::ValeurPlist> lire_reglage(const Reglages& reglages, std::string_view cle);

// Stores the value under `cle` (removes the key when given none), then
// saves the settings; answers whether the file was written (a save gives up
// while the file could not be reloaded, and the value stays in the table).
bool ecrire_reglage(Reglages& reglages, std::string_view cle, std::optional<donnees::ValeurPlist> valeur);

// A settings value read as a boolean: a boolean as it is; an integer or a
// real true when not zero; a text compared after lower-casing, "true",
// "yes", "1" true and "false", "no", "0" false; anything else none. Each
// caller says what none counts as.
std::optional<bool> booleen_du_reglage(const donnees::ValeurPlist& valeur);

// The elements of a list whose every element is a text; none otherwise.
std::optional<std::vector<std::string>> textes_du_reglage(const donnees::ValeurPlist& valeur);

// The (key, text) pairs of the dictionary stored under `cle`, in stored
// order; none when the key is absent, its value is not a dictionary, or one
// of its values is not a text. An empty dictionary gives an empty list.
std::optional<std::vector<std::pair<std::string, std::string>>> paires_du_reglage(const Reglages& reglages,
                                                                                   std::string_view cle);

// Byte strings in byte order (a prefix first).
struct OrdreDesOctets {
  bool operator()(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) const noexcept;
};
using EnsembleDOctets = std::set<std::vector<std::uint8_t>, OrdreDesOctets>;

// The identity keys excluded from messaging: the data elements of the list
// under "messagerie-exclusions" (elements of another kind are skipped); an
// absent key, or a value that is not a list, gives the empty set.
EnsembleDOctets exclusions_de_messagerie(const Reglages& reglages);

}  // namespace orvath::coeur
