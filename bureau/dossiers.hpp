#pragma once
// The program's standard folders, computed from the environment; nothing
// is created on disk here.

#include <filesystem>
#include <optional>
#include <string>

#include "bureau/ligne_de_commande.hpp"

namespace orvath::bureau {

// The folder record: the data folder, its sub-folder "Zerval", the log
// file "orvath.log", the secrets folder "secrets" of the data folder, and
// whether the folders come from "--donnees".
struct DossiersDeDonnees {
  std::filesystem::path donnees;
  std::filesystem::path zerval;
  std::filesystem::path journal;
  std::filesystem::path secrets;
  bool personnalise = false;

  friend bool operator==(const DossiersDeDonnees&, const DossiersDeDonnees&) = default;
};

// The variables the folders depend on, as raw bytes; absent when unset.
struct EnvironnementDesDossiers {
  std::optional<std::string> home;
  std::optional<std::string> xdg_data_home;
  std::optional<std::string> xdg_cache_home;
};

EnvironnementDesDossiers environnement_des_dossiers();

// The standard folders: the data folder is "orvath" in XDG_DATA_HOME (when
// set and not empty) or in HOME's ".local/share"; the log file is
// "orvath.log" in "orvath" of XDG_CACHE_HOME (when set and not empty) or of
// HOME's ".cache". Nothing without HOME (an empty HOME is used as it is).
std::optional<DossiersDeDonnees> dossiers_de_donnees(const EnvironnementDesDossiers& environnement);

// The folders of a data folder named with "--donnees": everything inside
// it, the log file included, with the custom-folder flag.
DossiersDeDonnees dossiers_personnalises(const std::filesystem::path& dossier);

// The program's own log file, the first crash-report file: "orvath.log" of
// the "--donnees" folder; none in sample mode; otherwise the standard log
// file, when there is a home folder.
std::optional<std::filesystem::path> journal_du_programme(const OptionsDeDemarrage& options,
                                                          const EnvironnementDesDossiers& environnement);

}  // namespace orvath::bureau
