#pragma once

// The pictures of the mascot family and their per-thread cache. A picture is
// SVG text with a stable 64-bit id; its pixels are rasterised by librsvg the
// first time a device size is asked for, and handed to the renderer as one
// shared image. Screens ask for the same pictures at every frame: the cache
// turns that into a map lookup.
//
//   auto image = image_de_reaction(GenreDeReaction::Rire, 24);
//   auto pixels = image->pixels(echelle_de_la_fenetre);

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bureau/composants/zerval/reaction/mouvement.hpp"
#include "bureau/composants/zerval/saisons.hpp"
#include "cadriciel/cadre/scene/image.hpp"

namespace orvath::composants::zerval {

class ImageSvg {
 public:
  // The size is the picture's nominal size in logical pixels.
  ImageSvg(std::string texte, float largeur, float hauteur);
  ImageSvg(const ImageSvg&) = delete;
  ImageSvg& operator=(const ImageSvg&) = delete;

  const std::string& texte() const { return texte_; }
  // FNV-1a of the text: the same text always gives the same id.
  std::uint64_t id() const { return id_; }
  float largeur() const { return largeur_; }
  float hauteur() const { return hauteur_; }

  // The picture rasterised at its nominal size times the scale (each side
  // rounded, at least 1 pixel), straight blue-green-red-alpha. Kept for the
  // last size asked; none when librsvg refuses the text.
  std::shared_ptr<const cadriciel::cadre::ImageDeRendu> pixels(float echelle = 1) const;

 private:
  std::string texte_;
  std::uint64_t id_;
  float largeur_, hauteur_;
  mutable std::mutex verrou_;
  mutable std::uint32_t largeur_en_pixels_ = 0, hauteur_en_pixels_ = 0;
  mutable std::shared_ptr<const cadriciel::cadre::ImageDeRendu> pixels_;
};

// The picture under the key in this thread's cache, or the one `fabriquer`
// writes (its SVG text and nominal size), stored under the key. Before every
// lookup a cache holding more than 600 pictures is emptied whole. An entry is
// never replaced. A builder must not use the cache itself.
struct PictureAFaire {
  std::string svg;
  float largeur, hauteur;
};
std::shared_ptr<const ImageSvg> image_en_cache(std::string_view cle, const std::function<PictureAFaire()>& fabriquer);
// The number of pictures in this thread's cache.
std::size_t images_en_cache();

// Size × 4 rounded half away from zero, as written in keys.
std::int64_t taille_quantifiee(float taille);

// The logo tile: its background picture (key "fond-logo-{taille × 4}") and
// where the mascot sits on it.
std::shared_ptr<const ImageSvg> fond_de_tuile_logo(float taille);
std::string svg_de_fond_de_tuile_logo(float taille);
struct PlacementDeLaTuileLogo {
  float rayon_des_coins;     // 0.225 × taille, the tile clips its content
  float taille_de_mascotte;  // 1.08 × taille
  float gauche, haut;        // of the mascot's picture in the tile
};
PlacementDeLaTuileLogo placement_de_la_tuile_logo(float taille);

// The round cyan glow, taille × taille; stronger when `fort`.
std::string halo_rond(bool fort, float taille);

// The still picture of a reaction, taille × taille (key
// "reaction-{kind}-{taille × 4}"), and its SVG text.
std::shared_ptr<const ImageSvg> image_de_reaction(reaction::GenreDeReaction genre, float taille);
std::string svg_de_reaction(const reaction::ParametresDeReaction& p, float taille);

}  // namespace orvath::composants::zerval
