#pragma once

// The screens' request cache: answers kept by request name and arguments,
// each with the screen subjects it depends on and its stale flag. A stale
// entry is refreshed by its next read. Shared between the GUI thread and
// the host's tasks behind one mutex; a holder that panicked does not make
// it unusable (the lock is a plain mutex, released on unwinding).

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "donnees/requete/valeur_requete.hpp"

namespace orvath::bureau {

// The family of a request name: the part before its first ".", or the
// whole name without a dot.
std::string_view famille_de_requete(std::string_view nom) noexcept;

class CacheDesRequetes {
 public:
  struct Entree {
    donnees::ValeurRequete reponse;
    std::vector<std::string> sujets;
    bool perime = false;
  };

  // Keeps (or replaces) the answer to `nom` with `arguments`, fresh.
  void garder(std::string_view nom, const donnees::ValeurRequete& arguments,
              donnees::ValeurRequete reponse, std::vector<std::string> sujets);
  // A copy of the entry, when there is one.
  std::optional<Entree> lire(std::string_view nom, const donnees::ValeurRequete& arguments) const;

  // Marks stale every entry whose subjects hold `sujet` (bytes compared).
  void perimer_le_sujet(std::string_view sujet);
  // Marks stale every entry of the request family of `nom`.
  void perimer_la_famille(std::string_view nom);

 private:
  static std::string cle(std::string_view nom, const donnees::ValeurRequete& arguments);

  mutable std::mutex verrou_;
  // Key: the name, a NUL byte, the compact text of the arguments.
  std::unordered_map<std::string, Entree> entrees_;
};

}  // namespace orvath::bureau
