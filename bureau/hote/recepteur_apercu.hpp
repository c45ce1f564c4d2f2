#pragma once

// The self view of the call screen: the receiver that turns the local
// camera's frames into the current self-view image, at most about 30
// images a second, thinned to the width at which the call screen shows
// them. Frames come from the camera's delivery thread; the call screen
// reads the image on the GUI thread. The lock covers only the bookkeeping,
// never the conversion.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bureau/hote/trame_camera.hpp"

namespace orvath::bureau {

// An image of BGRA pixels, one frame at scale 1, with an identifier drawn
// from the process-wide image counter. Shared read-only.
struct ImageApercu {
  std::uint64_t identifiant = 0;
  std::uint32_t largeur = 0;
  std::uint32_t hauteur = 0;
  std::vector<std::uint8_t> pixels;
};

// An image owning `pixels`, or nothing (the buffer released) when
// width x height x 4 overflows or the buffer holds fewer bytes.
std::shared_ptr<const ImageApercu> image_de_trame(std::vector<std::uint8_t> pixels,
                                                  std::uint32_t largeur, std::uint32_t hauteur);

// The key under which the call screen notes the self view's width: NUL
// followed by "moi".
inline constexpr std::string_view cle_de_l_apercu{"\0moi", 4};

// The shortest interval between two accepted frames.
inline constexpr std::chrono::nanoseconds intervalle_minimal{33'000'000};

// The width at which the self view is converted, from the width the call
// screen shows it at: 320 for none or up to 320; otherwise the smallest of
// 640, 960 and 1280 that holds it, else 1920.
std::uint32_t largeur_cible(std::optional<std::uint32_t> largeur_affichee) noexcept;

class RecepteurApercu {
 public:
  using Horloge = std::function<std::chrono::steady_clock::time_point()>;

  explicit RecepteurApercu(Horloge horloge = [] { return std::chrono::steady_clock::now(); });

  // Takes one frame: dropped when less than 33 ms passed since the last
  // accepted frame (or the clock went backwards); otherwise converted,
  // mirrored, thinned by the camera width divided by the target width (at
  // least 1), and made the current image.
  void recevoir_trame(const TrameCamera& trame);

  // The call screen notes the width at which it last showed a key's video.
  void noter_largeur(std::string cle, std::uint32_t largeur);
  std::optional<std::uint32_t> largeur_affichee(std::string_view cle) const;

  std::shared_ptr<const ImageApercu> image() const;
  std::uint64_t trames_acceptees() const;

 private:
  Horloge horloge_;
  mutable std::mutex verrou_;
  std::shared_ptr<const ImageApercu> image_;
  std::optional<std::chrono::steady_clock::time_point> derniere_;
  std::uint64_t acceptees_ = 0;
  std::map<std::string, std::pair<std::uint32_t, std::chrono::steady_clock::time_point>,
           std::less<>>
      largeurs_;
};

// The frame callback: hands each frame to the receiver, then to the next
// callback when there is one.
class RelaisDeTrames {
 public:
  using Suivant = std::function<void(TrameCamera)>;

  RelaisDeTrames(std::shared_ptr<RecepteurApercu> recepteur, Suivant suivant = {})
      : recepteur_(std::move(recepteur)), suivant_(std::move(suivant)) {}

  void relayer_trame(TrameCamera trame);
  // The last frame: relays it, then releases the receiver and the next
  // callback.
  void relayer_derniere_trame(TrameCamera trame);

 private:
  std::shared_ptr<RecepteurApercu> recepteur_;
  Suivant suivant_;
};

}  // namespace orvath::bureau
