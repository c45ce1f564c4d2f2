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
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "donnees/plist.hpp"

namespace orvath::donnees {
class Magasin;
}

namespace orvath::coeur {

class Reglages {
 public:
  // Builds the table over `chemin` and loads the file.
  Reglages(std::filesystem::path chemin, std::shared_ptr<donnees::Magasin> magasin);

  Reglages(const Reglages&) = delete;
  Reglages& operator=(const Reglages&) = delete;

  // The working value of a setting, if any.
  std::optional<donnees::ValeurPlist> valeur(std::string_view espace, std::string_view cle) const;
  // Sets a setting in the working table (saved by `enregistrer`).
  void definir(const std::string& espace, const std::string& cle, donnees::ValeurPlist valeur);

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
};

}  // namespace orvath::coeur
