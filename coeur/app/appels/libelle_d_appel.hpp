// The call entry of a conversation as its line shows it: the label of the
// call ("Appel audio", "Appel vidéo manqué", "Appel de groupe refusé" ...)
// and the text of its duration ("42 s", "3 min", "1 h 02").
//
// Issue codes, in order: 0 ended, 1 missed, 2 declined, 3 no answer, 4 busy,
// 5 cancelled, 6 taken on another device, 7 interrupted. An incoming call
// that rang unanswered (1, 3 or 5) reads as missed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orvath::coeur::appels {

struct EntreeDAppel {
  bool video = false;
  bool groupe = false;
  bool sortant = false;
  std::uint8_t issue = 0;
  std::optional<double> duree;  // seconds
};

// Issues 1, 3 and 5 of an incoming call.
bool appel_manque(const EntreeDAppel& entree) noexcept;

std::string libelle_d_appel(const EntreeDAppel& entree);

// None unless the call took place (issue 0, 6 or 7) for at least one second.
std::optional<std::string> duree_d_appel(const EntreeDAppel& entree);

}  // namespace orvath::coeur::appels
