#pragma once

// A picture the renderer draws, held by shared pointer: pixels decoded once
// (a PNG, an SVG rasterised at a device size, a ground rendered by the kit)
// and drawn from a tile of the window's atlas until the last holder drops
// it. When it goes, the renderers that placed it are told, and free its
// tile, so that images made again and again (a ground per theme) never
// pile up in GPU memory.
//
//   auto image = ImageDeRendu::creer(l, h, FormatDImage::bgra8, std::move(octets));
//   scene.ajouter(Image{bornes, masque, rayons, image});

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace orvath::cadriciel::cadre {

enum class FormatDImage : std::uint8_t {
  bgra8,  // blue, green, red, alpha; alpha not premultiplied
  alpha8, // coverage only: drawn in the colour the scene gives
};

class ImageDeRendu {
 public:
  // Ids are fresh for the process, never reused. An empty image (zero
  // width or height, or bytes that do not fill it) is refused: none.
  static std::shared_ptr<const ImageDeRendu> creer(std::uint32_t largeur, std::uint32_t hauteur, FormatDImage format,
                                                   std::vector<std::uint8_t> octets);
  ~ImageDeRendu();
  ImageDeRendu(const ImageDeRendu&) = delete;
  ImageDeRendu& operator=(const ImageDeRendu&) = delete;

  std::uint64_t id() const { return id_; }
  std::uint32_t largeur() const { return largeur_; }
  std::uint32_t hauteur() const { return hauteur_; }
  FormatDImage format() const { return format_; }
  const std::vector<std::uint8_t>& octets() const { return octets_; }

 private:
  ImageDeRendu(std::uint64_t id, std::uint32_t l, std::uint32_t h, FormatDImage f, std::vector<std::uint8_t> o)
      : id_(id), largeur_(l), hauteur_(h), format_(f), octets_(std::move(o)) {}
  std::uint64_t id_;
  std::uint32_t largeur_;
  std::uint32_t hauteur_;
  FormatDImage format_;
  std::vector<std::uint8_t> octets_;
};

// Renderers that keep copies of images follow their release: `rappel` runs
// with the id of every image dropped from then on, on the thread that drops
// it, until the returned number is given back to `ne_plus_suivre`.
std::uint64_t suivre_les_images_liberees(std::function<void(std::uint64_t)> rappel);
void ne_plus_suivre(std::uint64_t suivi);

// Images alive now, for tests and diagnostics.
std::size_t images_vivantes();

}  // namespace orvath::cadriciel::cadre
