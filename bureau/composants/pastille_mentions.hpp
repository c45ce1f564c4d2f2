#pragma once

// The small pill that tells how many messages mention the user, beside a
// community or a room: the count, "99+" from 100 on, and a short springy
// jump each time the count changes while it is on screen (never on its
// first showing).
//
//   ligne->enfant(PastilleMentions{"salon-" + id, compte}.element());
//
// The last count seen lives in the element state under
// "mentions-saut-<cle>". GUI thread only; the theme must be installed.

#include <cstdint>
#include <string>

#include "cadriciel/cadre/elements/element.hpp"

namespace orvath::composants {

struct PastilleMentions {
  std::string cle;
  std::uint64_t compte = 0;
  cadriciel::cadre::ElementBoite element() const;
};

// "0" … "99", then "99+".
std::string texte_de_mentions(std::uint64_t compte);

// The jump state: the last count seen and whether it changed since.
struct SautDeMentions {
  std::uint64_t dernier = 0;
  bool saute = false;
};
// Whether to play the jump for `compte`, updating the state: false while
// the flag is clear and the count unchanged; a new count sets (count, true).
bool doit_sauter(SautDeMentions& etat, std::uint64_t compte);

}  // namespace orvath::composants
