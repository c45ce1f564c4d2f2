#pragma once

// Element ids: a plain name ("p-switch"), a named integer (("p-tab", 3),
// written "p-tab#3") or a child id (a control's id and a name,
// "p-ok/p-press"). Element state is kept by the path of ids from the root,
// so a child id names state of the control without a box of its own.

#include <cstdint>
#include <string>
#include <string_view>

namespace orvath::cadriciel::cadre {

inline std::string id_nomme(std::string_view nom, std::uint64_t entier) {
  return std::string(nom) + '#' + std::to_string(entier);
}

inline std::string id_enfant(std::string_view parent, std::string_view nom) {
  return std::string(parent) + '/' + std::string(nom);
}

}  // namespace orvath::cadriciel::cadre
