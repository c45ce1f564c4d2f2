#pragma once
// The client side of the hook socket: connect, send the request line, read
// the reply line.

#include <chrono>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "hook/descripteur.hpp"

namespace orvath::hook {

struct DelaisDeLiaison {
  std::chrono::milliseconds reception{1000};
  std::chrono::milliseconds envoi{1000};
};

struct ErreurDeLiaison {
  std::string message;  // French text
};

// Opens a Unix stream socket (close-on-exec) with its receive and send
// time-outs, connects to `chemin` and checks that the peer runs as this
// process's real user before anything is sent, so that a socket planted by
// another user never receives an event. The send time-out also bounds the
// connection: a listener whose queue is full makes it fail instead of
// blocking. A path of 108 bytes or more, or holding a NUL, is refused.
std::expected<Descripteur, ErreurDeLiaison> connecter_au_crochet(std::string_view chemin,
                                                                  DelaisDeLiaison delais);

// Sends all of `octets` without raising SIGPIPE, retrying interrupted and
// partial sends. False when a send fails, times out or writes nothing.
bool envoyer_tout(int fd, std::string_view octets);

// The same, each wait for room at most `attente`, and all of it ended at
// `echeance`: a peer that reads a byte now and then cannot hold the sender.
bool envoyer_tout(int fd, std::string_view octets, std::chrono::milliseconds attente,
                  std::chrono::steady_clock::time_point echeance);

// Reply line limit of the hook program.
inline constexpr std::size_t limite_de_reponse = 64'000;

// The bytes of one reply line, received 4,096 bytes at a time until a line
// feed (dropped with what follows it) or the end of the stream. Nothing
// when the line is not whole by `echeance`, is longer than `limite` bytes,
// or a receive fails, and nothing when the stream ends before any byte: a
// line cut anywhere is never taken for a reply.
std::optional<std::string> lire_ligne_de_reponse(int fd, std::chrono::steady_clock::time_point echeance,
                                                 std::size_t limite = limite_de_reponse);

}  // namespace orvath::hook
