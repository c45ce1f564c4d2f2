#pragma once
// The application start's steps that need no window: the data folders, the
// secrets folder, the device key, the program's log file, the account's
// sealed secret, and the check of the test relay.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bureau/cle_appareil.hpp"
#include "bureau/descripteur.hpp"
#include "bureau/dossiers.hpp"
#include "bureau/ligne_de_commande.hpp"

namespace orvath::bureau {

inline constexpr std::string_view texte_sans_dossier_personnel = "le dossier personnel est introuvable";
inline constexpr std::string_view texte_relais_pas_local = "relais d'essai : seulement une adresse locale";
inline constexpr std::string_view texte_cle_du_relais_illisible = "relais d'essai : la clé est illisible";

// What the start hands to the account opening; read-only once built.
struct DossiersDuCompte {
  std::filesystem::path donnees;
  std::filesystem::path zerval;
  std::filesystem::path journal;
  std::filesystem::path secrets;
  bool personnalise = false;
  CleDeLAppareil cle;
  // The log file opened for appending; absent when it could not be opened.
  std::optional<Descripteur> journal_ouvert;
};

// The account's presence on this device: its sealed secret "entropy".
struct PresenceDuCompte {
  enum class Genre : std::uint8_t { present, absent, illisible };
  Genre genre = Genre::absent;
  std::string erreur;  // illisible
};

// The outcome of the folder, secrets folder and device key steps.
struct PreparationDuCompte {
  std::optional<std::string> erreur;  // the start error, the first failure
  std::shared_ptr<const DossiersDuCompte> dossiers;
  PresenceDuCompte presence;
};

// Steps on the real road: the folders (those of "--donnees", else the
// standard ones), the secrets folder (created, closed to group and others
// when it was not), the data folder, the device key, the log file opened
// for appending, and the sealed secret "entropy". Also records the data
// folder and the asked folder process-wide.
PreparationDuCompte preparer_le_compte(const OptionsDeDemarrage& options,
                                       const EnvironnementDesDossiers& environnement,
                                       const Trousseau& trousseau = {});

// The test relay override: the address as given and the key's bytes.
struct SurchargeDuRelais {
  std::string adresse;
  std::vector<std::uint8_t> cle;
};

// The host that the relay client's requests to `adresse` reach, read by
// libcurl's URL parser from the address as the client uses it (trailing
// "/" removed, a path appended; "http://" assumed when no scheme is
// given); nothing for an address it does not take or whose scheme is not
// http or https.
std::optional<std::string> hote_du_relais(std::string_view adresse);

// The check of "--relais" and "--relais-cle": the host that requests will
// reach (`hote_du_relais`) must be 127.0.0.1 or localhost, and the trimmed
// key canonical Base64. The error is the text for the standard error
// stream; the program then exits with status 2.
std::expected<std::optional<SurchargeDuRelais>, std::string> verifier_relais_d_essai(
    const std::optional<std::pair<std::string, std::string>>& relais);

// The data folder of the real road and the folder named with "--donnees",
// set once; nothing before.
const std::filesystem::path* dossier_des_donnees();
const std::filesystem::path* dossier_donnees_demande();

}  // namespace orvath::bureau
