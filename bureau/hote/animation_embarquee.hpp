#pragma once

// The appearance asset loader: the embedded Lottie animations (profile
// decorations, name plates), found by folder and name in the program's table
// of appearance files, parsed once and handed out as one shared read-only
// animation to every view. A file that is missing or does not read is
// remembered as such and not looked for again.
//
//   auto a = charger_animation("decorations", "enso");   // shared, or none

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "bureau/apparence/lottie/modele.hpp"

namespace orvath {
struct FichierEmbarque;
}

namespace orvath::bureau {

using apparence::lottie::AnimationLottie;

// The animation of a JSON text: none when it is not JSON, its top level is
// not an object, "layers" is not an array, or "w" or "h" is not a number.
std::shared_ptr<const AnimationLottie> lire_animation_lottie(std::string_view json);

class CacheDAnimations {
 public:
  // The bundle: the bytes of a file by its name, or nothing.
  using Paquet = std::function<std::optional<std::string_view>(std::string_view chemin)>;

  explicit CacheDAnimations(Paquet paquet) : paquet_(std::move(paquet)) {}

  // The animation at "{dossier}/{nom}.json". The lock is held during the
  // first parse of a file, so two views asking for it parse it once.
  std::shared_ptr<const AnimationLottie> animation_embarquee(std::string_view dossier, std::string_view nom);

 private:
  Paquet paquet_;
  std::mutex verrou_;
  std::unordered_map<std::string, std::shared_ptr<const AnimationLottie>> cache_;
};

// The program's appearance files (178: the catalogue, decorations, plates,
// effects, their images and themes), sorted by name.
std::span<const FichierEmbarque> fichiers_d_apparence();
// The bytes of the first file of that exact name.
std::optional<std::string_view> fichier_d_apparence(std::string_view nom);

// The process-wide loader over the embedded files ("decorations", "plaques").
std::shared_ptr<const AnimationLottie> charger_animation(std::string_view dossier, std::string_view nom);

}  // namespace orvath::bureau
