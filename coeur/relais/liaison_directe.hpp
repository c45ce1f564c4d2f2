#pragma once
// The direct connection: one long-lived WebSocket at "/v1/direct" of the
// relay, over which the relay pushes short sealed notices about the
// device's mailbox and communities ("pret", "battement", "releve",
// "courrier", "communaute"). The device sends only its handshake and pings.
//
// One task per handle connects, authenticates, listens, and after every end
// waits a growing, randomised delay (1, 2, 4, ... capped at 60 s, each
// stretched by up to a quarter) before connecting again, until it is cut.
// It reports only through the event channel and writes its log lines, each
// "direct : ...", through `noter`.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include <boost/asio/any_io_executor.hpp>

#include "coeur/fil/canal_async.hpp"
#include "coeur/relais/client.hpp"
#include "coeur/relais/evenement_communaute.hpp"
#include "protocole/canon.hpp"

namespace orvath::coeur::relais {

struct EvenementDirect {
  // Whether the relay accepted the device on the current connection.
  struct Etat {
    bool pret = false;
    friend bool operator==(const Etat&, const Etat&) = default;
  };
  // Something waits in the mailbox.
  struct Releve {
    friend bool operator==(const Releve&, const Releve&) = default;
  };
  // One envelope, delivered whole.
  struct Courrier {
    protocole::Octets enveloppe;
    std::int64_t rang = 0;
    bool ephemere = false;
    bool sonne = false;
    friend bool operator==(const Courrier&, const Courrier&) = default;
  };
  struct Communaute {
    EvenementCommunaute evenement;
    friend bool operator==(const Communaute&, const Communaute&) = default;
  };

  std::variant<Etat, Releve, Courrier, Communaute> valeur;
};

// One frame that the relay pushed, opened and read. Every frame is sealed
// (nonce, ciphertext, tag) under the connection's answer key with the
// canonical (Texte "zerval1-direct-relais", Entier n) as associated data, n
// being the frame's place on the connection from 0, and holds one JSON
// object whose "type" names the notice.
struct TrameDirecte {
  // The notice's "type", "?" when it has none.
  std::string type;
  // What a "releve", a well-formed "courrier" or a readable "communaute"
  // notice reports; nothing for any other notice.
  std::optional<EvenementDirect> evenement;
};

// Nothing when the frame does not open under `k_resp` at place `n`, or its
// plaintext is not JSON.
std::optional<TrameDirecte> lire_trame_directe(std::span<const std::uint8_t, 32> k_resp, std::uint64_t n,
                                              protocole::VueOctets trame);

// The time base and the draw of the task; tests shrink and fix them.
struct ReglagesDeLiaison {
  // What one "second" of the protocol's timings lasts: the ping period (25),
  // the check period (15), the pong limit (5), the silence limit (60), the
  // 30 s of a connection that resets the back-off, and the back-off itself.
  std::chrono::milliseconds seconde{1000};
  // The jitter in thousandths of `seconde`, uniform from 0 to `maximum`
  // inclusive. Empty: the thread's random generator.
  std::function<std::uint64_t(std::uint64_t maximum)> gigue;
  // Time limit of the TCP connection and of the opening handshakes.
  std::chrono::milliseconds delai_d_ouverture{30000};
};

// Shared between a handle, its copies and the running task. Opaque.
struct EtatDeLiaison;

std::shared_ptr<EtatDeLiaison> nouvel_etat_de_liaison();

// The handle. Copies share `etat_partage`.
struct LiaisonDirecte {
  ClientRelais client;
  AccesBoite acces;
  fil::CanalAsync<EvenementDirect>::Envoyeur evenements;
  // Writes one line to the program's log; called from the task's thread.
  std::function<void(std::string_view)> noter;
  std::shared_ptr<EtatDeLiaison> etat_partage = nouvel_etat_de_liaison();
  // The runtime on which the task runs.
  boost::asio::any_io_executor executeur;
  ReglagesDeLiaison reglages;
};

// Starts the task when none is running; otherwise does nothing.
void demarrer_liaison_directe(const LiaisonDirecte& liaison);

// Cuts the running task, wherever it stands, without an event or a log
// line, and forgets that it was waiting between two connections (so that a
// later restart never mistakes a fresh connection for a waiting one).
void couper_liaison_directe(EtatDeLiaison& etat);

// A task waiting between two connections is replaced by one that connects
// at once (after an `Etat` false); a handle without a task gets one; a
// connecting or connected task is left alone.
void relancer_liaison_directe(const LiaisonDirecte& liaison);

// Whether a task is running; whether it waits between two connections.
bool liaison_en_cours(const EtatDeLiaison& etat);
bool liaison_en_attente(const EtatDeLiaison& etat);

// The WebSocket address: the first "https://" becomes "wss://", then the
// first "http://" becomes "ws://", and "/v1/direct" is appended.
std::string adresse_directe(std::string_view base);

// The back-off after a connection that lasted `ecoule_s` seconds: the wait
// (`b`, or 1 after a connection that was ready for at least 30 s) and the
// next `b` (twice the wait, at most 60).
struct AttenteDeLiaison {
  std::uint64_t attente_s;
  std::uint64_t suivante_s;
  friend bool operator==(const AttenteDeLiaison&, const AttenteDeLiaison&) = default;
};
AttenteDeLiaison attente_de_liaison(std::uint64_t b, bool pret, std::uint64_t ecoule_s) noexcept;

}  // namespace orvath::coeur::relais
