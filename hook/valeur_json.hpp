#pragma once
// A JSON value as the hook program reads it from the agent's event or the
// desktop program's reply: null, booleans, numbers kept as unsigned or
// signed 64-bit integers when they are integers that fit, else as 64-bit
// floats, UTF-8 strings, arrays, and objects whose keys are unique.

#include <cstdint>
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orvath::hook {

struct Valeur;
struct Membre;

using Tableau = std::vector<Valeur>;
// Members in reading order; keys are unique (a repeated key keeps its last
// value). The order is never observed: every object is written sorted.
using Objet = std::vector<Membre>;

struct Valeur {
  using Contenu = std::variant<std::nullptr_t, bool, std::uint64_t, std::int64_t, double,
                               std::string, Tableau, Objet>;
  // Null by default (the first alternative). No initialiser here: clang
  // would instantiate the variant's constructor while `Membre` is still
  // incomplete.
  Contenu contenu;

  const Objet* objet() const { return std::get_if<Objet>(&contenu); }
  Objet* objet() { return std::get_if<Objet>(&contenu); }
  const Tableau* tableau() const { return std::get_if<Tableau>(&contenu); }
  const std::string* texte() const { return std::get_if<std::string>(&contenu); }
};

struct Membre {
  std::string cle;
  Valeur valeur;
};

// The value of `cle` in `objet`, or null when absent.
inline const Valeur* chercher(const Objet& objet, std::string_view cle) {
  for (const Membre& m : objet) {
    if (m.cle == cle) return &m.valeur;
  }
  return nullptr;
}

// Removes the member `cle`; true when it was there.
inline bool retirer(Objet& objet, std::string_view cle) {
  for (auto it = objet.begin(); it != objet.end(); ++it) {
    if (it->cle == cle) {
      objet.erase(it);
      return true;
    }
  }
  return false;
}

}  // namespace orvath::hook
