#include "image_png.hpp"

#include <png.h>

#include <cstdio>
#include <memory>

namespace orvath::kit::rendu_gpu::essai {

bool ecrire_png(const std::string& chemin, const ImageRgba& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = image.largeur;
  png.height = image.hauteur;
  png.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&png, chemin.c_str(), 0, image.pixels.data(), 0, nullptr) != 0;
}

std::optional<ImageRgba> lire_png(const std::string& chemin) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, chemin.c_str()) == 0) return std::nullopt;
  png.format = PNG_FORMAT_RGBA;
  ImageRgba image;
  image.largeur = png.width;
  image.hauteur = png.height;
  image.pixels.resize(PNG_IMAGE_SIZE(png));
  if (png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr) == 0) {
    png_image_free(&png);
    return std::nullopt;
  }
  return image;
}

}  // namespace orvath::kit::rendu_gpu::essai
