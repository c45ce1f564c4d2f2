#pragma once

// The embedded Lottie animations (profile decorations, name plates):
// found by family and name in the program's resource bundle, parsed once,
// and handed out as one shared read-only animation to every view. A file
// that is missing or does not parse is remembered as such and not looked
// for again.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "donnees/requete/valeur_requete.hpp"

namespace orvath::bureau {

// A shape layer kept from "layers" (those whose "ty" is the number 4).
struct CalqueLottie {
  double ip = 0;
  double op = 0;
  double st = 0;
  donnees::ValeurRequete ks;
  donnees::ValeurRequete shapes;
};

// The layer of a layer object, or nothing for a layer of another kind.
std::optional<CalqueLottie> lire_calque_lottie(const donnees::ValeurRequete& calque);

struct AnimationLottie {
  std::vector<CalqueLottie> calques;
  float largeur_de_scene = 0;  // "w"
  float hauteur_de_scene = 0;  // "h"
  float derniere_image = 0;    // "op", 0 when missing or not a number
};

// The animation of a JSON text: nothing when it is not JSON, its top level
// is not an object, "layers" is not an array, or "w" or "h" is not a
// number.
std::shared_ptr<const AnimationLottie> lire_animation_lottie(std::string_view json);

class CacheDAnimations {
 public:
  // The bundle: the JSON text of a path, or nothing.
  using Paquet = std::function<std::optional<std::string_view>(std::string_view chemin)>;

  explicit CacheDAnimations(Paquet paquet) : paquet_(std::move(paquet)) {}

  // The animation at "{famille}/{nom}.json". The lock is held during the
  // first parse of a file, so two views asking for it parse it once.
  std::shared_ptr<const AnimationLottie> animation_embarquee(std::string_view famille,
                                                             std::string_view nom);

 private:
  Paquet paquet_;
  std::mutex verrou_;
  std::unordered_map<std::string, std::shared_ptr<const AnimationLottie>> cache_;
};

}  // namespace orvath::bureau
