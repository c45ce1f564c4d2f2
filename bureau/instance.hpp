#pragma once
// One copy of the program a data folder: the instance lock and the door.
//
// The first copy holds an exclusive lock on "orvath-bureau.verrou" in the
// instance folder and opens a door: a TCP socket on 127.0.0.1, announced in
// "orvath-bureau.porte" beside the lock (two lines: the port, then a
// 64-digit lower-case hexadecimal token; permissions 0600). A later copy
// that finds the lock taken knocks on the door with the token and one
// command ("montrer", or "lien " and a deep link), reads "ok", and exits.
//
// Every descriptor here is close-on-exec: a child of the program never
// holds the lock or the door.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "bureau/descripteur.hpp"
#include "bureau/dossiers.hpp"
#include "bureau/ligne_de_commande.hpp"
#include "coeur/fil/canal_bloquant.hpp"
#include "donnees/dossier_temporaire_prive.hpp"

namespace orvath::bureau {

inline constexpr std::string_view nom_du_verrou = "orvath-bureau.verrou";
inline constexpr std::string_view nom_de_la_porte = "orvath-bureau.porte";
// The longest line either side of the door reads; the longest valid one
// is "lien " with a 2,048-byte link.
inline constexpr std::size_t limite_de_ligne_de_porte = 4096;

// What the running application is asked to do from outside.
struct MessageDePorte {
  enum class Genre : std::uint8_t { montrer, lien };
  Genre genre = Genre::montrer;
  std::string lien;

  static MessageDePorte montrer() { return {}; }
  static MessageDePorte vers(std::string lien) { return {Genre::lien, std::move(lien)}; }
  friend bool operator==(const MessageDePorte&, const MessageDePorte&) = default;
};

// Door messages travel to the application over this channel: any number of
// senders, one receiver. A message sent once the receiver is gone is
// dropped.
using CanalDePorte = coeur::fil::CanalBloquant<MessageDePorte>;

// The folder that holds the lock and the door. A private folder (sample
// mode) is created 0700 and must be a real folder of this user with no
// access for anyone else.
struct DossierDInstance {
  std::filesystem::path chemin;
  bool prive = false;
};

// Where the sample mode's private folder lies (donnees/dossier_temporaire_prive.hpp).
using EnvironnementDInstance = donnees::EnvironnementTemporaire;

EnvironnementDInstance environnement_d_instance();

// In sample mode, "orvath-exemple-instance" in XDG_RUNTIME_DIR (when set and
// not empty), else "orvath-exemple-instance-<uid>" in the temporary folder;
// otherwise the "--donnees" folder; otherwise the standard data folder;
// nothing when there is none.
std::optional<DossierDInstance> dossier_d_instance(const OptionsDeDemarrage& options,
                                                   const std::optional<DossiersDeDonnees>& dossiers,
                                                   const EnvironnementDInstance& environnement);

// The outcome of taking the lock.
struct IssueDuVerrou {
  enum class Genre : std::uint8_t { pris, occupe, echec };
  Genre genre = Genre::echec;
  Descripteur verrou;  // for `pris`
  std::string erreur;  // for `echec`
};

// Creates the folder when missing, opens the lock file (created when
// missing, never truncated, never read) and tries the exclusive lock
// without waiting.
IssueDuVerrou prendre_le_verrou(const DossierDInstance& dossier);

struct DelaisDeLaPorte {
  std::chrono::milliseconds total{5000};
  std::chrono::milliseconds pause{100};
  std::chrono::milliseconds connexion{1000};
  std::chrono::milliseconds lecture{3000};
};

inline constexpr std::string_view texte_porte_pas_ecrite = "la porte de la copie ouverte n'est pas encore écrite";
inline constexpr std::string_view texte_demande_pas_prise = "la copie ouverte n'a pas pris la demande";

// The door file's port and token, or `texte_porte_pas_ecrite`.
std::expected<std::pair<std::uint16_t, std::string>, std::string> lire_fichier_de_porte(std::string_view contenu);

// Hands the deep link (or a request to show the main window) to the copy
// that holds the lock, trying again every pause until the total time has
// passed. The last error when it gives up.
std::expected<void, std::string> passer_la_main(const std::filesystem::path& dossier,
                                                const std::optional<std::string>& lien,
                                                const DelaisDeLaPorte& delais = {});

// A listening door and its token, not yet served.
struct PorteOuverte {
  Descripteur ecoute;
  std::string jeton;  // 64 hexadecimal digits
  std::uint16_t port = 0;
};

// Binds 127.0.0.1 on a port of the system's choice, draws the token from
// the calling thread's random source and writes the door file: first into
// "orvath-bureau.porte.<pid>", created exclusively with permissions 0600
// and without following a link, then renamed over the door file.
std::expected<PorteOuverte, std::string> preparer_porte(const std::filesystem::path& dossier);

// `preparer_porte`, then the detached thread "orvath-porte" serving it.
std::expected<std::uint16_t, std::string> ouvrir_porte(const std::filesystem::path& dossier,
                                                       CanalDePorte::Envoyeur envoyeur);

// The door's loop: one request a connection, 2-second time-outs on each,
// lines of at most `limite_de_ligne_de_porte` bytes, the token compared in
// constant time; "ok" is written before the message is sent on. A request
// that fails any check is closed without answer. Ends only when the
// listening socket can no longer accept (it was shut down or closed).
void servir_porte(Descripteur ecoute, std::string jeton, CanalDePorte::Envoyeur envoyeur,
                  std::chrono::milliseconds delai = std::chrono::seconds(2));

}  // namespace orvath::bureau
