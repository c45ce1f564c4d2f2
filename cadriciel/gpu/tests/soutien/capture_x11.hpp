#pragma once
// Reads an area of an X drawable as the user sees it, in RGBA.

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "cadriciel/gpu/tests/soutien/image_essai.hpp"

namespace orvath::cadriciel::gpu::essai {

// The `largeur`×`hauteur` area of `drawable` at (`x`, `y`), opaque; none
// when the server does not answer with the whole area.
inline std::optional<Image> capturer_x11(xcb_connection_t* c, xcb_drawable_t drawable,
                                                                std::int16_t x, std::int16_t y,
                                                                std::uint32_t largeur, std::uint32_t hauteur) {
  auto* reponse = xcb_get_image_reply(
      c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, x, y, static_cast<std::uint16_t>(largeur),
                       static_cast<std::uint16_t>(hauteur), ~0u),
      nullptr);
  if (!reponse) return std::nullopt;
  const auto* d = xcb_get_image_data(reponse);
  Image image{largeur, hauteur, std::vector<std::uint8_t>(std::size_t{largeur} * hauteur * 4)};
  if (xcb_get_image_data_length(reponse) < static_cast<int>(image.rgba.size())) {
    std::free(reponse);
    return std::nullopt;
  }
  for (std::size_t i = 0; i < std::size_t{largeur} * hauteur; ++i) {
    image.rgba[i * 4] = d[i * 4 + 2];
    image.rgba[i * 4 + 1] = d[i * 4 + 1];
    image.rgba[i * 4 + 2] = d[i * 4];
    image.rgba[i * 4 + 3] = 255;
  }
  std::free(reponse);
  return image;
}

// The window's area of the screen, as the user sees it.
inline std::optional<Image> capturer_fenetre(xcb_connection_t* c, xcb_window_t w) {
  auto* geometrie = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
  if (!geometrie) return std::nullopt;
  const std::uint32_t largeur = geometrie->width, hauteur = geometrie->height;
  const xcb_window_t racine = geometrie->root;
  std::free(geometrie);
  auto* ou = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, racine, 0, 0), nullptr);
  if (!ou) return std::nullopt;
  const std::int16_t ox = ou->dst_x, oy = ou->dst_y;
  std::free(ou);
  return capturer_x11(c, racine, ox, oy, largeur, hauteur);
}

}  // namespace orvath::cadriciel::gpu::essai
