#pragma once

// The ground: the coloured backdrop every window shows through its
// surfaces, a gradient of evenly spaced stops with a soft radial glow under
// a veil of the theme's base colour. It is rendered on the processor into a
// 640-pixel image fitted to the window's shape (`rendre_le_sol`), optionally
// frosted, cached per thread by (fingerprint, finish, aspect key), and
// painted stretched over the whole window, each element showing the part of
// it under its own bounds.
//
//   PGroundPaint p = PGroundPaint::du_theme(PTheme::global(app));
//   p.paint(PFinish::Deep, bornes, rayons, cx);   // inside a canvas's paint step
//
//   auto fond = ground_backdrop(app);   // a page backdrop: add content after it
//
// Painting runs on the GUI thread; the cache belongs to the painting thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "cadriciel/cadre/elements/contexte_de_fenetre.hpp"
#include "cadriciel/cadre/elements/div.hpp"
#include "cadriciel/cadre/scene/image.hpp"
#include "cadriciel/cadre/scene/scene.hpp"
#include "kit/theme.hpp"

namespace orvath::kit {

using cadriciel::cadre::Bornes;
using cadriciel::cadre::Coins;
using cadriciel::cadre::ContexteDeFenetre;

// What is done to the gradient after it is computed.
enum class PFinish : std::uint8_t {
  Plain = 0,  // nothing
  Deep = 1,   // blur σ 14.933334, saturation 1.5
  Light = 2,  // blur σ 4.8, saturation 1.9, brightness 1.06
};

// One ground image's description, copied by value into each painter.
struct PGroundPaint {
  float base[3] = {0, 0, 0};  // the ground's base colour, red, green, blue
  float veil = 0;             // share of the base colour over the gradient
  PGroundSpec ground;

  // The theme's ground seen through its veil.
  static PGroundPaint du_theme(const PTheme& theme);

  // SipHash-1-3 under the zero key over the name, a 0xFF byte, the angle,
  // the stops, the glow, its centre, radius and strength, then the base
  // colour and the veil, every float by its bit pattern (little-endian).
  // The ground's own base, ink, shadow, tone and dark flag do not count.
  std::uint64_t fingerprint() const;

  // Paints the part of the window-wide ground under `bornes`, clipped to
  // the corner radii (each at most half the shorter side).
  void paint(PFinish finish, const Bornes& bornes, const Coins& rayons, ContexteDeFenetre& cx) const;
};

// Twenty times the width-to-height ratio, rounded, within [4, 80].
std::uint32_t cle_d_aspect(float largeur, float hauteur);
// The image's size for an aspect key: 640 pixels on the longer side.
struct TailleDuSol {
  std::uint32_t largeur = 0;
  std::uint32_t hauteur = 0;
  friend bool operator==(const TailleDuSol&, const TailleDuSol&) = default;
};
TailleDuSol taille_du_sol(std::uint32_t cle);

// The ground's pixels, blue-green-red-alpha, rows from the top, alpha 255:
// gradient, glow and veil per pixel, the finish, then quantisation with a
// hashed dither.
std::vector<std::uint8_t> rendre_le_sol(const PGroundPaint& paint, PFinish finish, TailleDuSol taille);

// The painting thread's cache of ground images: how many it holds, and
// emptying it (the images go, and with them their GPU copies).
std::size_t images_du_sol_en_cache();
void vider_le_cache_du_sol();

// A relatively positioned box whose first child is a canvas filling it that
// paints the theme's ground, plain, square; the caller sizes the box and
// adds its content after the canvas.
std::unique_ptr<cadriciel::cadre::Div> ground_backdrop(Application& app);

// The kit's backdrop container: the theme's ground under its children,
// clipped to its corner radii. When the theme's ground changes while it is
// shown, the new ground fades in over the old one (450 ms, fully opaque
// after two thirds of the eased progress; 120 ms under reduced motion); a
// change before the fade ends fades from the ground shown as current.
//
//   auto sol = std::make_unique<PGround>(Coins{});
//   sol->div().style([](Style& s) { ... }).enfant(contenu);
//
// What survives between frames lives in the element state under "p-ground"
// and "p-ground-in" in the current id path.
class PGround final : public cadriciel::cadre::Element {
 public:
  explicit PGround(Coins rayons = {});
  // The container: its style and children are the ground's.
  cadriciel::cadre::Div& div() { return *div_; }

  cadriciel::cadre::IdNoeud demander_mise_en_page(ContexteDeFenetre& cx) override;
  void pre_peindre(const Bornes& bornes, ContexteDeFenetre& cx) override;
  void peindre(const Bornes& bornes, ContexteDeFenetre& cx) override;

 private:
  std::unique_ptr<cadriciel::cadre::Div> div_;
  Coins rayons_;
  std::unique_ptr<cadriciel::cadre::Div> rendu_;
};

}  // namespace orvath::kit
