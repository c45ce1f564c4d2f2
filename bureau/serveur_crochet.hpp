#pragma once
// The hook socket server: the desktop side of the coding agent's hook.
//
// The hook program connects to a Unix stream socket, sends one request line
// and, for a permission request, waits for the decision. The server moves
// bytes: it reads the line (at most 1,100,000 bytes, up to the first line
// feed), hands it to the request receiver, and writes back what the
// receiver answers, or, for a request that waits, the decision delivered
// later under its wait key ("{}\n" when none comes within 70 seconds).
//
// Safety: the socket's folder is 0700 and the socket 0600; a peer whose
// user id is not this program's real user id is closed without a byte
// read or written. Request lines carry file contents and are never logged.
//
// Threads and limits: one thread ("orvath.crochet") accepts, reads the
// request lines as their bytes come, holds the waiting connections and
// writes the answers, for all connections at once; the receiver is called
// on at most `fils_de_reception` threads ("orvath.crochet.reception"). So
// idle or slow peers cost no thread. At most `lectures_max` connections are
// being read at once (beyond, the one that has waited longest without
// sending a byte is closed without answer), and
// while `demandes_max` whole requests wait for the receiver no connection is
// accepted (they wait in the system's queue). Every wait is bounded: a
// request line must come within `delai_d_echange` of the previous bytes and
// whole within `lecture_totale`, the receiver is the desktop's own and
// bounds its wait on the master thread, the wait for a decision ends at
// `delai_d_attente` or as soon as the peer hangs up, and an answer must be
// written within `delai_d_echange`.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace orvath::bureau {

inline constexpr std::size_t limite_de_requete_crochet = 1'100'000;
inline constexpr std::string_view reponse_sans_decision = "{}\n";
inline constexpr std::string_view texte_autre_copie_ecoute = "une autre copie de Orvath écoute déjà ce socket";

// What the receiver makes of one request line.
struct IssueCrochet {
  enum class Genre : std::uint8_t { silence, repondre, attendre };
  Genre genre = Genre::silence;
  std::string texte;  // the answer (repondre) or the wait key (attendre)

  static IssueCrochet silence() { return {}; }
  static IssueCrochet repondre(std::string reponse) { return {Genre::repondre, std::move(reponse)}; }
  static IssueCrochet attendre(std::string cle) { return {Genre::attendre, std::move(cle)}; }
};

// The request receiver: called from several connection threads at once.
// An error closes the connection without answer (and is logged, never the
// line).
using RecepteurCrochet = std::function<std::expected<IssueCrochet, std::string>(std::string ligne)>;

struct ReglagesDuCrochet {
  std::chrono::milliseconds delai_d_attente{70'000};
  // The wait for each part of a request line, and for the whole answer.
  std::chrono::milliseconds delai_d_echange{2'000};
  // The whole request line.
  std::chrono::milliseconds lecture_totale{10'000};
  // Connections whose request line is being read.
  std::size_t lectures_max = 64;
  // Whole requests given to or waiting for the receiver.
  std::size_t demandes_max = 64;
  // Threads that call the receiver.
  std::size_t fils_de_reception = 4;
  // The monotonic clock of the early decisions' ages.
  std::function<std::chrono::steady_clock::time_point()> horloge = [] { return std::chrono::steady_clock::now(); };
};

class EtatCrochet;

// A running server. Dropping it stops the server: waiting connections
// answer "{}\n" at once, the accepting thread ends, the socket file is
// removed.
class ServeurCrochet {
 public:
  ServeurCrochet(ServeurCrochet&&) noexcept = default;
  ServeurCrochet& operator=(ServeurCrochet&& autre) noexcept;
  ServeurCrochet(const ServeurCrochet&) = delete;
  ServeurCrochet& operator=(const ServeurCrochet&) = delete;
  ~ServeurCrochet();

  const std::filesystem::path& chemin() const { return chemin_; }

  // Hands the answer text to the connection that waits under `cle`; when
  // none waits, keeps it for the connection to come (an early decision),
  // after dropping the early decisions kept `delai_d_attente` or longer.
  void remettre_decision(std::string_view cle, std::string texte) const;

 private:
  friend std::expected<ServeurCrochet, std::string> lancer_serveur_crochet(const std::filesystem::path&,
                                                                           RecepteurCrochet, ReglagesDuCrochet);
  ServeurCrochet(std::filesystem::path chemin, std::shared_ptr<EtatCrochet> etat)
      : chemin_(std::move(chemin)), etat_(std::move(etat)) {}
  void arreter();

  std::filesystem::path chemin_;
  std::shared_ptr<EtatCrochet> etat_;
};

// The socket path, by the one rule the hook program also follows:
// "orvath/crochet.sock" under XDG_RUNTIME_DIR, else XDG_CACHE_HOME, else the
// home folder's ".cache". A data folder given with "--donnees" does not move
// it: the hook program, started by the agent, could not know that folder.
std::filesystem::path chemin_du_socket_crochet();

// Creates the folder (0700) and the socket (0600), removing a stale socket
// left at the path but nothing else, and starts the accepting thread
// "orvath.crochet".
std::expected<ServeurCrochet, std::string> lancer_serveur_crochet(const std::filesystem::path& chemin,
                                                                  RecepteurCrochet recepteur,
                                                                  ReglagesDuCrochet reglages = {});

// A server slot, filled once; safe from any thread.
class EmplacementDuCrochet {
 public:
  // True when `serveur` is kept; otherwise the slot was already filled and
  // `serveur` is stopped.
  bool installer(ServeurCrochet serveur);
  bool occupe() const;
  // A decision for the server in the slot; dropped when there is none.
  void remettre_decision(std::string_view cle, std::string texte) const;
  // Stops the server in the slot, if any, and removes its socket; the slot
  // is empty afterwards.
  void vider();

 private:
  mutable std::mutex verrou_;
  std::optional<ServeurCrochet> serveur_;
};

// The process's slot: the one server the coding-agent supervision delivers
// its decisions to.
EmplacementDuCrochet& emplacement_du_crochet();

// The same, on the process's slot.
bool installer_serveur_crochet(ServeurCrochet serveur);
bool serveur_crochet_installe();
void remettre_decision(std::string_view cle, std::string texte);

}  // namespace orvath::bureau
