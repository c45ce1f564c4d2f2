#include "bureau/composants/image_cairo.hpp"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cstring>

namespace orvath::composants {

PixelsPremultiplies PixelsPremultiplies::vides(std::uint32_t largeur, std::uint32_t hauteur) {
  PixelsPremultiplies p;
  p.largeur = largeur;
  p.hauteur = hauteur;
  p.octets.assign(std::size_t{largeur} * hauteur * 4, 0);
  return p;
}

std::vector<std::uint8_t> bgra_droit(std::span<const std::uint8_t> octets, std::uint32_t largeur,
                                     std::uint32_t hauteur) {
  const std::size_t n = std::size_t{largeur} * hauteur;
  std::vector<std::uint8_t> sortie(n * 4);
  const std::uint8_t* s = octets.data();
  std::uint8_t* d = sortie.data();
  for (std::size_t i = 0; i < n; ++i, s += 4, d += 4) {
    const unsigned a = s[3];
    if (a == 255) {
      std::memcpy(d, s, 4);
    } else if (a == 0) {
      std::memset(d, 0, 4);
    } else {
      for (int k = 0; k < 3; ++k) {
        const unsigned v = (2u * s[k] * 255u + a) / (2u * a);
        d[k] = static_cast<std::uint8_t>(v > 255 ? 255 : v);
      }
      d[3] = static_cast<std::uint8_t>(a);
    }
  }
  return sortie;
}

std::shared_ptr<const cadriciel::cadre::ImageDeRendu> image_de_rendu(const PixelsPremultiplies& pixels) {
  if (pixels.octets.size() < std::size_t{pixels.largeur} * pixels.hauteur * 4) return nullptr;
  return cadriciel::cadre::ImageDeRendu::creer(pixels.largeur, pixels.hauteur,
                                               cadriciel::cadre::FormatDImage::bgra8,
                                               bgra_droit(pixels.octets, pixels.largeur, pixels.hauteur));
}

namespace {

std::string texte_d_erreur(GError* erreur, const char* defaut) {
  std::string t = erreur ? erreur->message : defaut;
  if (erreur) g_error_free(erreur);
  return t;
}

}  // namespace

std::expected<PixelsPremultiplies, std::string> rasteriser_svg_en_couleur(std::string_view svg, std::uint32_t largeur,
                                                                           std::uint32_t hauteur) {
  if (largeur == 0 || hauteur == 0 || largeur > 8192 || hauteur > 8192)
    return std::unexpected("taille d'image SVG hors limites");
  GError* erreur = nullptr;
  RsvgHandle* document =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &erreur);
  if (!document) return std::unexpected("image SVG illisible : " + texte_d_erreur(erreur, "document invalide"));
  auto pixels = PixelsPremultiplies::vides(largeur, hauteur);
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(pixels.octets.data(), CAIRO_FORMAT_ARGB32, static_cast<int>(largeur),
                                          static_cast<int>(hauteur), static_cast<int>(largeur * 4));
  cairo_t* cr = cairo_create(surface);
  const RsvgRectangle vue{0, 0, static_cast<double>(largeur), static_cast<double>(hauteur)};
  const bool rendu = rsvg_handle_render_document(document, cr, &vue, &erreur);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  g_object_unref(document);
  if (!rendu) return std::unexpected("image SVG illisible : " + texte_d_erreur(erreur, "rendu impossible"));
  return pixels;
}

std::expected<std::pair<double, double>, std::string> taille_du_svg(std::string_view svg) {
  GError* erreur = nullptr;
  RsvgHandle* document =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &erreur);
  if (!document) return std::unexpected("image SVG illisible : " + texte_d_erreur(erreur, "document invalide"));
  double l = 0, h = 0;
  const bool connue = rsvg_handle_get_intrinsic_size_in_pixels(document, &l, &h);
  if (!connue) {
    gboolean a_largeur = false, a_hauteur = false, a_vue = false;
    RsvgLength lw, lh;
    RsvgRectangle vue;
    rsvg_handle_get_intrinsic_dimensions(document, &a_largeur, &lw, &a_hauteur, &lh, &a_vue, &vue);
    if (a_vue) {
      l = vue.width;
      h = vue.height;
    }
  }
  g_object_unref(document);
  if (!(l > 0 && h > 0)) return std::unexpected("image SVG sans taille");
  return std::pair{l, h};
}

}  // namespace orvath::composants
