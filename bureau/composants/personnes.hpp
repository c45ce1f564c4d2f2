#pragma once

// People without a picture of their own: the initials badge on their tint,
// the light-or-dark text choice on a coloured ground, and the lookup of a
// person's photo through the screens' bridge.
//
//   auto badge = etiquette_texte("Élodie Martin", teinte_de_personne(id), photo_de_personne(app, id),
//                                34, 34 * 5.0f / 18, cx.echelle());
//
// GUI thread (the photo lookup reads the models global).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "cadriciel/cadre/app/application.hpp"
#include "cadriciel/cadre/elements/element.hpp"
#include "cadriciel/cadre/scene/hsla.hpp"
#include "cadriciel/cadre/scene/image.hpp"

namespace orvath::composants {

using ImagePartagee = std::shared_ptr<const cadriciel::cadre::ImageDeRendu>;

// A 0xRRGGBB colour as hue, saturation, lightness, alpha 1.
cadriciel::cadre::Hsla hsla_de(std::uint32_t rgb);

// Up to two initials: the first character of each word (split at Unicode
// white space) that is an upper-case letter, in order.
std::string initiales(std::string_view nom);

// The side at which a photo is asked for a box of `cote` pixels: cote ×
// max(scale, 1) rounded up to a multiple of 32, within [32, 1024].
std::uint32_t taille_de_photo(float cote, float echelle);

// The badge: a `taille` square rounded by `rayon` on the tint, the initials
// (weight 700, 0.44 × taille, white) centred, the photo over it when given.
cadriciel::cadre::ElementBoite etiquette_texte(std::string_view nom, std::uint32_t teinte, ImagePartagee photo,
                                               float taille, float rayon, float echelle);

// True when light text reads better on the colour than dark text (E7EBF1
// against 10151C by contrast ratio; ties choose light).
bool luminance_relative(std::uint32_t rgb);

// The photo of a person, from the bridge's cached "messages.personne"
// answer decoded through the photo cache; none for an empty identifier, a
// person without photo or a photo that cannot be decoded.
ImagePartagee photo_de_personne(cadriciel::cadre::Application& app, std::string_view identifiant);

// An image element covering its box with rounded corners: the picture is
// cut to the box's aspect from its centre.
cadriciel::cadre::ElementBoite image_couvrante(ImagePartagee image, float rayon);

}  // namespace orvath::composants
