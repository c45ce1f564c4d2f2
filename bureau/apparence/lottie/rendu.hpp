#pragma once

// One frame of a Lottie animation drawn with cairo into premultiplied pixels
// of any size, and the finished pixels turned into the renderer's image.
// Decorations are stretched over the buffer; name plates cover it, keep the
// animation's right edge and fade out towards the left.
//
//   auto pixels = composants::PixelsPremultiplies::vides(480, 480);
//   rendre_image_lottie(*animation, false, pixels, 60, 1);
//   auto image = vers_image_de_rendu(pixels);

#include <memory>
#include <span>

#include "bureau/apparence/lottie/evaluation.hpp"
#include "bureau/composants/image_cairo.hpp"

namespace orvath::apparence::lottie {

// Premultiplied pixels in cairo's ARGB32 memory order (blue, green, red,
// alpha), cleared to transparent by the caller.
using PixmapLottie = composants::PixelsPremultiplies;

// The plate flag selects the plate fitting; the intensity only serves it.
void rendre_image_lottie(const AnimationLottie& animation, bool plaque, PixmapLottie& pixmap, float image,
                         float intensite);
// A shape list under a matrix with an inherited opacity.
void dessiner_formes(std::span<const FormeLottie> formes, const MatriceAffine& matrice, PixmapLottie& pixmap,
                     float image, float opacite);
// Straight blue-green-red-alpha with a fresh image id. The buffer must hold
// 4 × width × height bytes ("la taille de l'image" otherwise, a programming
// error).
std::shared_ptr<const cadriciel::cadre::ImageDeRendu> vers_image_de_rendu(const PixmapLottie& pixmap);

}  // namespace orvath::apparence::lottie
