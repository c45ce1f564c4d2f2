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
//
// Other users of the computer: the instance folder is created 0700 and the
// lock and door files 0600; a lock or door file that is not a plain file of
// this user (a link, another user's file) is refused, never followed. A
// copy that hands over checks, before it sends a byte, that the socket
// listening on the announced port belongs to its own user, since an old
// door file may name a port that anyone has taken since.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
// Requests the door reads at once; beyond, the one that has waited longest
// without sending a byte is closed.
inline constexpr std::size_t visites_de_porte_max = 64;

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

// Creates the folder when missing (0700, with its missing parents), opens
// the lock file (created 0600 when missing, never truncated, never read;
// refused when it is a link or not a plain file of this user; closed to
// others when an earlier version left it open) and tries the exclusive
// lock without waiting.
IssueDuVerrou prendre_le_verrou(const DossierDInstance& dossier);

struct DelaisDeLaPorte {
  std::chrono::milliseconds total{5000};
  std::chrono::milliseconds pause{100};
  std::chrono::milliseconds connexion{1000};
  std::chrono::milliseconds lecture{3000};
};

inline constexpr std::string_view texte_porte_pas_ecrite = "la porte de la copie ouverte n'est pas encore écrite";
inline constexpr std::string_view texte_demande_pas_prise = "la copie ouverte n'a pas pris la demande";
inline constexpr std::string_view texte_porte_lien = "le fichier de la porte est un lien : il n'est pas suivi";
inline constexpr std::string_view texte_porte_d_un_autre =
    "la porte annoncée appartient à un autre utilisateur : rien ne lui est envoyé";
inline constexpr std::string_view texte_porte_inverifiable =
    "le propriétaire de la porte annoncée ne se vérifie pas : rien ne lui est envoyé";

// The user ids of the sockets listening, in a table of /proc/net/tcp or
// /proc/net/tcp6, on `port` at an address that takes connections made to
// 127.0.0.1 (127.0.0.1, 0.0.0.0, ::, ::ffff:127.0.0.1). An unreadable user
// id counts as -1.
std::vector<uid_t> uids_a_l_ecoute(std::string_view table, std::uint16_t port);

// Whether every socket that listens on 127.0.0.1:`port` belongs to `uid`
// (and one does), from `proc`'s net/tcp and net/tcp6; the text to report
// otherwise.
std::expected<void, std::string> verifier_ecoute_de_la_porte(std::uint16_t port, uid_t uid,
                                                              const std::filesystem::path& proc = "/proc");

// The door file's port and token, or `texte_porte_pas_ecrite`.
std::expected<std::pair<std::uint16_t, std::string>, std::string> lire_fichier_de_porte(std::string_view contenu);

// Hands the deep link (or a request to show the main window) to the copy
// that holds the lock, trying again every pause until the total time has
// passed. The last error when it gives up. A try reads the door file (a
// plain file of this user), connects, checks the listener's user
// (`verifier_ecoute_de_la_porte`), and only then sends the token and the
// command; success is the answer "ok".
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

// The door's loop: one request a connection, read as its bytes come while
// other requests are read too; each must be whole within `delai` of its
// connection; lines of at most `limite_de_ligne_de_porte` bytes, the token
// compared in constant time; "ok" is written before the message is sent
// on. A request that fails any check is closed without answer. At most
// `visites_de_porte_max` unfinished requests are kept (beyond, the one that
// has waited longest without a byte is closed). Ends only when the
// listening socket can no longer accept (it was shut down or closed).
void servir_porte(Descripteur ecoute, std::string jeton, CanalDePorte::Envoyeur envoyeur,
                  std::chrono::milliseconds delai = std::chrono::seconds(2));

// Removes the door file; called by the copy that holds the lock as it
// ends, before it lets the lock go.
void retirer_fichier_de_porte(const std::filesystem::path& dossier);

}  // namespace orvath::bureau
