#pragma once
// The account's small relay clients: the platform's push registration, the
// removal of this device with the erasure of the account's local data, the
// moderation and GIF requests, and the relay as a source of assistant
// models. Each is one `requete_relais_scellee` with the relay client's own
// 30-second limit.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "coeur/relais/client.hpp"
#include "coeur/relais/erreur_du_relais.hpp"
#include "donnees/requete/valeur_requete.hpp"
#include "protocole/canon.hpp"

namespace orvath::coeur {
class Reglages;
}

namespace orvath::coeur::relais {

// --- Push registration -----------------------------------------------------

inline constexpr std::string_view reglage_notifications = "messagerie-notifications";
inline constexpr std::string_view reglage_date_notifications = "messagerie-notifications-date";

// The platform's push channel as the platform side handed it over.
struct EnregistrementPush {
  std::string canal;
  std::string jeton;
  std::optional<std::string> voip;
};

// The digest that names a registration: SHA-256, in 64 lower-case
// hexadecimal digits, of "canal jeton[ voip] base64(boite) adresse".
std::string empreinte_de_notifications(const EnregistrementPush& enregistrement, protocole::VueOctets boite,
                                       std::string_view adresse_du_relais);

// Registers the push channel unless the relay accepted the same one less
// than a day ago (the stored digest and date say so). `maintenant` is in
// seconds since 2001-01-01. On success the digest and date are stored;
// every failure is silent and leaves them as they were, so the next run
// tries again. Nothing happens without a registration.
boost::asio::awaitable<void> enregistrer_notifications(const ClientRelais& client, const AccesBoite& acces,
                                                       std::optional<EnregistrementPush> enregistrement,
                                                       Reglages& reglages, double maintenant);

// --- Device removal ---------------------------------------------------------

inline constexpr std::string_view reglage_sauvegarde_systeme = "messagerie-sauvegarde-systeme";

// Stores the switch; when it is off, deletes "sauvegarde/messagerie.zerval"
// beside `dossier` (in its parent; in `dossier` itself when it has none).
// A missing file is no error.
void regler_sauvegarde_systeme(Reglages& reglages, const std::filesystem::path& dossier, bool active);

// What the removal asks of the account's other services, in the order it
// calls them; a service that is absent is skipped.
struct ServicesDEffacement {
  std::function<void()> vider_tables_du_moteur;
  std::function<void()> vider_vignettes;
  std::function<void()> effacer_cle_de_signature;
  // Deletes one named secret of the account ("entropy", "device", ...).
  std::function<void(std::string_view)> effacer_secret_du_compte;
  std::function<void()> oublier_annuaire;
  // Deletes a secret of the host ("partage").
  std::function<void(std::string_view)> effacer_secret;
  // The joined communities in stored order, and the removal of one.
  std::function<std::vector<std::string>()> liste_des_communautes;
  std::function<void(const std::string&)> retirer_communaute;
  // The account document: phase "vide", the reset flag, "occupe" cleared,
  // and "probleme" set to the text when the relay failed.
  std::function<void(std::optional<std::string>)> marquer_compte_vide;
};

// Removes this device: asks the relay to drop its mailbox, and whatever the
// relay answers erases the account's local data in `dossier` (registry
// files and folders, directory, communities, suggestions, secrets, system
// backup and its settings). Failures to delete are ignored. The result is
// the French text of the relay's failure, also handed to the account
// document.
boost::asio::awaitable<std::expected<void, std::string>> supprimer_cet_appareil(
    const ClientRelais& client, const AccesBoite& acces, std::filesystem::path dossier, Reglages& reglages,
    ServicesDEffacement services);

// --- Moderation and GIF -----------------------------------------------------

// A signed request of the moderation operations: the JSON answer, or the
// French text of the relay's error.
boost::asio::awaitable<std::expected<donnees::ValeurRequete, std::string>> requete_moderation(
    const ClientRelais& client, const AccesBoite& acces, std::string_view chemin, donnees::ValeurRequete corps);

// What a GIF failure shows: a text, or none when the relay has no GIFs
// (refused as "indisponible", or an unreadable answer).
std::optional<std::string> erreur_gif(const ErreurDuRelais& erreur);

// The text shown when `erreur_gif` gives none.
inline constexpr std::string_view texte_gif_indisponible = "Les GIF ne sont pas disponibles sur ce relais pour l'instant.";

// An unsigned GIF request: the JSON answer, or `erreur_gif` of the error.
boost::asio::awaitable<std::expected<donnees::ValeurRequete, std::optional<std::string>>> requete_gif(
    const ClientRelais& client, std::string_view chemin, donnees::ValeurRequete corps);

// --- Assistant models -------------------------------------------------------

// The answer lacks the expected member, or it has the wrong type, or it is
// not valid Base64.
struct ReponseIncomplete {
  friend bool operator==(const ReponseIncomplete&, const ReponseIncomplete&) = default;
};
// The error of a model source: the relay's own error, or an incomplete
// answer.
struct ErreurDeModele {
  ErreurDeModele(ErreurDuRelais erreur) : relais(std::move(erreur)) {}
  ErreurDeModele(ReponseIncomplete) : incomplete(true) {}

  bool incomplete = false;
  // Meaningful only when the answer was not incomplete.
  ErreurDuRelais relais;

  friend bool operator==(const ErreurDeModele&, const ErreurDeModele&) = default;
};

// Where the assistant's installation downloads models from.
class SourceDeModeles {
 public:
  virtual ~SourceDeModeles() = default;
  // The catalogue's entries as they come.
  virtual boost::asio::awaitable<std::expected<std::vector<donnees::ValeurRequete>, ErreurDeModele>>
  catalogue_des_modeles() const = 0;
  // `taille` bytes of file `nom` of a model version from `debut`.
  virtual boost::asio::awaitable<std::expected<protocole::Octets, ErreurDeModele>> morceau_de_modele(
      std::string modele, std::string version, std::string nom, std::int64_t debut, std::int64_t taille) const = 0;
};

// The relay as a model source; each task holds its own copies of the
// handles and may run on any thread.
class SourceDeModelesDuRelais final : public SourceDeModeles {
 public:
  SourceDeModelesDuRelais(ClientRelais client, AccesBoite acces)
      : client_(std::move(client)), acces_(std::move(acces)) {}

  boost::asio::awaitable<std::expected<std::vector<donnees::ValeurRequete>, ErreurDeModele>> catalogue_des_modeles()
      const override;
  boost::asio::awaitable<std::expected<protocole::Octets, ErreurDeModele>> morceau_de_modele(
      std::string modele, std::string version, std::string nom, std::int64_t debut,
      std::int64_t taille) const override;

 private:
  ClientRelais client_;
  AccesBoite acces_;
};

}  // namespace orvath::coeur::relais
