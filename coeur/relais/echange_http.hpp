#pragma once
// One HTTP POST exchange through libcurl, awaited from a coroutine.
//
// The transfer runs on a small worker pool shared by every relay client;
// the result comes back to the awaiting coroutine's runtime. Dropping the
// awaiting coroutine abandons the transfer: the worker sees that nobody
// waits any more and stops it at the next progress tick.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

namespace orvath::coeur::relais {

// 256 MiB: above a full mailbox page of large envelopes and a whole
// attachment chunk, far below what a runaway answer would reach.
inline constexpr std::size_t taille_max_de_reponse = std::size_t{256} << 20;

struct RequeteHttp {
  std::string url;
  // Whole header lines, "Name: value".
  std::vector<std::string> entetes;
  std::vector<std::uint8_t> corps;
  // Total time for sending, waiting and reading the whole answer.
  std::chrono::milliseconds delai{30000};
  // The longest answer body accepted; a longer one ends the exchange as a
  // `Lecture` failure instead of filling memory for the whole time-out.
  std::size_t taille_max = taille_max_de_reponse;
};

struct ReponseHttp {
  long statut = 0;
  // The raw values of the answer's headers, when present (the last one
  // when repeated).
  std::optional<std::string> type_de_contenu;
  std::optional<std::string> reessayer_apres;
  std::vector<std::uint8_t> corps;
};

enum class GenreEchecHttp : std::uint8_t {
  // No connection, TLS failure, time-out before the answer began, an
  // address that does not parse.
  Envoi,
  // The answer's status line arrived but its body did not come whole.
  Lecture,
};

struct EchecHttp {
  GenreEchecHttp genre;
  // The HTTP client's own text.
  std::string texte;
};

boost::asio::awaitable<std::expected<ReponseHttp, EchecHttp>> echanger_http(RequeteHttp requete);

// Memory for bodies, kept from one exchange to the next: a megabyte body
// (an attachment chunk, sent or received) costs its fresh pages once, not
// at every exchange. A few are kept, from 64 KiB to 4 MiB.
// `memoire_de_corps` gives an empty vector, with the capacity of a kept one
// when there is one; a request's body goes back by
// itself once sent, and an answer's body may be given back with
// `rendre_memoire_de_corps` once read (wiped first by the caller when it
// held anything secret).
std::vector<std::uint8_t> memoire_de_corps();
void rendre_memoire_de_corps(std::vector<std::uint8_t> memoire);

}  // namespace orvath::coeur::relais
