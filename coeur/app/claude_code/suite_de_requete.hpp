#pragma once

// What the intake of one hook line answers: nothing to write, a line to
// write at once, or a wait for the reply registered later under a
// permission request's id.

#include <cstdint>
#include <string>
#include <utility>

namespace orvath::coeur::claude_code {

struct SuiteDeRequete {
  enum class Genre : std::uint8_t {
    Rien,      // close the connection without writing
    Ligne,     // write `contenu` (the reply line) and close
    Attendre,  // wait for the reply under `contenu` (the request id as UUID text)
  };
  Genre genre = Genre::Rien;
  std::string contenu;

  static SuiteDeRequete rien() { return {}; }
  static SuiteDeRequete ligne(std::string octets) { return {Genre::Ligne, std::move(octets)}; }
  static SuiteDeRequete attendre(std::string id) { return {Genre::Attendre, std::move(id)}; }
  friend bool operator==(const SuiteDeRequete&, const SuiteDeRequete&) = default;
};

}  // namespace orvath::coeur::claude_code
