#pragma once
// One run of the hook program: read the agent's hook event on standard
// input, forward it with the host to the desktop program over the hook
// socket and, for a permission request, print the decision that comes
// back. Every failure ends the run silently: nothing on standard output or
// standard error, and the program exits with status 0.
//
// Every wait is bounded: standard input is read (at most 20,000,001 bytes,
// a larger input drained) within `delai_d_entree`, and the exchange with
// the desktop program ends at `delai_de_decision` after it starts, however
// slowly the other side reads or writes. A reply counts only when it is one
// whole line (ended by a line feed or the end of the stream) of at most
// 64,000 bytes.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "hook/chemin.hpp"

namespace orvath::hook {

// Input over this size is drained and never forwarded.
inline constexpr std::size_t limite_d_entree = 20'000'000;

// What a run reads from its surroundings; the real run takes the process's
// own (standard input and output, environment, parent process, /proc).
struct ContexteDuCrochet {
  int entree = 0;
  int sortie = 1;
  EnvironnementDuChemin environnement;
  std::int32_t pid_de_depart = 0;  // where the host walk starts
  std::string_view racine_proc = "/proc";
  // Standard input, drained included, must come to its end within this.
  std::chrono::milliseconds delai_d_entree{10'000};
  // The whole exchange with the desktop program (connection, request and,
  // for a permission request, the decision) ends this long after the
  // connection starts at the latest.
  std::chrono::milliseconds delai_de_decision{65'000};
  // The receive time-out set on the socket of every other event.
  std::chrono::milliseconds delai_ordinaire{1'000};
  // The connection and each send wait at most this long for room.
  std::chrono::milliseconds delai_d_envoi{1'000};
};

// The run of the program itself; ignores SIGPIPE so that a closed standard
// output loses the decision without ending the program by a signal.
void executer_crochet();

void executer_crochet(const ContexteDuCrochet& contexte);

}  // namespace orvath::hook
