#pragma once
// Small system helpers shared by the program start's modules: whole writes
// and sends, socket time-outs, and the text of a system error.

#include <chrono>
#include <string>
#include <string_view>

namespace orvath::bureau {

// The system's text for an error number.
std::string texte_systeme(int erreur);

// Writes all of `octets`, retrying interrupted and partial writes. False
// when a write fails or writes nothing.
bool ecrire_tout(int fd, std::string_view octets);

// Sends all of `octets` on a socket without raising SIGPIPE, retrying
// interrupted and partial sends. False when a send fails, times out or
// writes nothing.
bool envoyer_tout(int fd, std::string_view octets);

// Sets SO_RCVTIMEO or SO_SNDTIMEO; a duration of zero would mean "no
// limit" to the system and is raised to one microsecond.
bool regler_delai(int fd, int option, std::chrono::microseconds delai);

}  // namespace orvath::bureau
