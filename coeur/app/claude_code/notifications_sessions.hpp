#pragma once

// The notices of the agent's sessions: the alert that tells the user a
// session waits for them or ended its turn, the agent's last answer, and
// the short-lived flash that animates a session ("fini", "echec"). They
// live in the coding-agent state, on the master thread; the screens read
// them through the state document.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvath::coeur::claude_code {

struct Alerte {
  std::string texte;
  std::uint64_t numero = 0;  // the previous alert's plus one; 1 for the first
  friend bool operator==(const Alerte&, const Alerte&) = default;
};

struct DerniereReponse {
  std::string dossier;  // the session's label
  std::string texte;    // the whole answer
  double date = 0;      // seconds since 1970, from the service's clock
  friend bool operator==(const DerniereReponse&, const DerniereReponse&) = default;
};

struct Eclair {
  std::string etiquette;  // "fini" or "echec"
  double fin = 0;         // seconds since 1970, from the service's clock
  friend bool operator==(const Eclair&, const Eclair&) = default;
};

// One of each; a new notice replaces the old one.
struct NotificationsDeSessions {
  std::optional<Alerte> alerte;
  std::optional<DerniereReponse> derniere_reponse;
  std::optional<Eclair> eclair;
};

// How long a flash lasts, in seconds.
inline constexpr double duree_de_l_eclair = 2.0;
// How many user-perceived characters of the last answer the alert shows.
inline constexpr std::size_t longueur_de_l_extrait = 140;

// The label of a session: the last part of its working folder ("/" for the
// root), or "session" when that is empty.
std::string etiquette_de_session(std::string_view cwd);

// Sets the alert with the next number.
void poser_alerte(NotificationsDeSessions& notifications, std::string texte);

// "Claude attend votre réponse dans {label}".
void alerter_attente(NotificationsDeSessions& notifications, std::string_view etiquette);

// The flash "echec" for two seconds from `maintenant`.
void noter_echec_d_outil(NotificationsDeSessions& notifications, double maintenant);

// Records the last answer and raises "Claude a terminé dans {label} :
// {excerpt}", the excerpt being the answer in plain form squeezed to 140
// user-perceived characters.
void noter_fin_de_tour(NotificationsDeSessions& notifications, double maintenant, std::string_view etiquette,
                       std::string texte);

// The transcript may be read: its lexical normal form begins with the home
// folder followed by "/.claude/" and ends with ".jsonl". A relative path
// (it would be opened from the program's working folder) and a path
// holding a NUL byte (the system would open only the part before it) are
// refused.
bool transcript_admissible(std::string_view chemin, std::string_view maison);

// A transcript to read for the end-of-turn alert.
struct LectureDeFinDeTour {
  std::string transcript;
  std::string etiquette;
  std::string texte_court;  // "Claude a terminé dans {label}"
};

// The end of a turn (a Stop event), after the session's pending requests
// were closed: the flash "fini", then the alert with the event's last
// answer when it carries one (even empty); else, when its transcript may be
// read, the reading to start with `lire_fin_de_tour`; else the short alert.
std::optional<LectureDeFinDeTour> noter_arret(NotificationsDeSessions& notifications, double maintenant,
                                              std::string_view cwd,
                                              const std::optional<std::string>& dernier_message,
                                              const std::optional<std::string>& transcript, std::string_view maison);

// What the end-of-turn reading needs of the coding-agent service once the
// transcript is read: a short synchronous hold of the notices, the
// service's clock and the signal of the topic "claude".
struct AccesAuxNotifications {
  std::function<void(const std::function<void(NotificationsDeSessions&)>&)> modifier;
  std::function<double()> horloge;
  std::function<void()> signaler;
};

// A task of the master thread: reads the last answer from the transcript
// on a thread of its own, then raises the end-of-turn alert with it, or the
// short alert when there is none, and marks the topic.
boost::asio::awaitable<void> lire_fin_de_tour(LectureDeFinDeTour lecture, AccesAuxNotifications acces);

}  // namespace orvath::coeur::claude_code
