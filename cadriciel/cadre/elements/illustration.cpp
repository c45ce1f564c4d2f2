#include "cadriciel/cadre/elements/illustration.hpp"

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <png.h>

#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include <fmt/format.h>

#include "cadriciel/cadre/app/actifs.hpp"
#include "cadriciel/cadre/app/application.hpp"
#include "cadriciel/cadre/elements/contexte_de_fenetre.hpp"

namespace orvath::cadriciel::cadre {

std::expected<std::shared_ptr<const ImageDeRendu>, plateforme::Erreur> decoder_png(
    std::span<const std::uint8_t> octets) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, octets.data(), octets.size()))
    return std::unexpected(plateforme::Erreur{fmt::format("image PNG illisible : {}", image.message)});
  image.format = PNG_FORMAT_BGRA;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::unexpected(plateforme::Erreur{fmt::format("image PNG illisible : {}", image.message)});
  }
  auto r = ImageDeRendu::creer(image.width, image.height, FormatDImage::bgra8, std::move(pixels));
  if (!r) return std::unexpected(plateforme::Erreur{"image PNG vide"});
  return r;
}

std::expected<std::shared_ptr<const ImageDeRendu>, plateforme::Erreur> rasteriser_svg(
    std::span<const std::uint8_t> octets, std::uint32_t largeur, std::uint32_t hauteur) {
  if (largeur == 0 || hauteur == 0 || largeur > 8192 || hauteur > 8192)
    return std::unexpected(plateforme::Erreur{"taille d'image SVG hors limites"});
  GError* erreur = nullptr;
  RsvgHandle* document = rsvg_handle_new_from_data(octets.data(), octets.size(), &erreur);
  if (!document) {
    std::string texte = erreur ? erreur->message : "document invalide";
    if (erreur) g_error_free(erreur);
    return std::unexpected(plateforme::Erreur{"image SVG illisible : " + texte});
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, static_cast<int>(largeur),
                                                        static_cast<int>(hauteur));
  cairo_t* cr = cairo_create(surface);
  const RsvgRectangle vue{0, 0, static_cast<double>(largeur), static_cast<double>(hauteur)};
  const bool rendu = rsvg_handle_render_document(document, cr, &vue, &erreur);
  cairo_destroy(cr);
  g_object_unref(document);
  if (!rendu) {
    std::string texte = erreur ? erreur->message : "rendu impossible";
    if (erreur) g_error_free(erreur);
    cairo_surface_destroy(surface);
    return std::unexpected(plateforme::Erreur{"image SVG illisible : " + texte});
  }
  cairo_surface_flush(surface);
  const int pas = cairo_image_surface_get_stride(surface);
  const unsigned char* donnees = cairo_image_surface_get_data(surface);
  std::vector<std::uint8_t> couverture(std::size_t{largeur} * hauteur);
  for (std::uint32_t y = 0; y < hauteur; ++y)
    std::memcpy(&couverture[std::size_t{y} * largeur], donnees + static_cast<std::ptrdiff_t>(y) * pas, largeur);
  cairo_surface_destroy(surface);
  return ImageDeRendu::creer(largeur, hauteur, FormatDImage::alpha8, std::move(couverture));
}

namespace {

// (path, device width, device height); 0 × 0 for a PNG.
using Cle = std::tuple<std::string, std::uint32_t, std::uint32_t>;

std::map<Cle, std::shared_ptr<const ImageDeRendu>>& cache() {
  thread_local std::map<Cle, std::shared_ptr<const ImageDeRendu>> c;
  return c;
}

// The decoded picture, from the cache or the application's asset source;
// a missing or unreadable one is remembered as none.
std::shared_ptr<const ImageDeRendu> charger(ContexteDeFenetre& cx, const std::string& chemin, std::uint32_t l,
                                            std::uint32_t h) {
  auto& c = cache();
  const Cle cle{chemin, l, h};
  if (auto it = c.find(cle); it != c.end()) return it->second;
  std::shared_ptr<const ImageDeRendu> image;
  const SourceDActifs* source = cx.application() ? cx.application()->source_d_actifs() : nullptr;
  if (source) {
    if (auto octets = source->charger(chemin)) {
      auto r = l == 0 ? decoder_png(*octets) : rasteriser_svg(*octets, l, h);
      if (r) image = *r;
      else std::fprintf(stderr, "%s : %s\n", chemin.c_str(), r.error().message.c_str());
    }
  }
  // A small bound: icons at a few sizes, logos; emptied whole when full.
  if (c.size() >= 512) c.clear();
  c.emplace(cle, image);
  return image;
}

}  // namespace

std::unique_ptr<Canevas> illustration(std::string chemin, Coins rayons) {
  return canevas(nullptr, [chemin = std::move(chemin), rayons](const Bornes& b, std::any&, ContexteDeFenetre& cx) {
    auto image = charger(cx, chemin, 0, 0);
    if (!image || b.est_vide()) return;
    Image i;
    i.bornes = b;
    i.masque = cx.masque();
    i.rayons = rayons;
    i.image = std::move(image);
    i.opacite = cx.opacite();
    cx.scene_en_cours().ajouter(std::move(i));
  });
}

std::unique_ptr<Canevas> svg(std::string chemin, Couleur couleur) {
  return canevas(nullptr, [chemin = std::move(chemin), couleur](const Bornes& b, std::any&, ContexteDeFenetre& cx) {
    if (b.est_vide()) return;
    // Rasterised at the device size, so that the icon stays sharp.
    const float e = cx.echelle();
    const auto l = static_cast<std::uint32_t>(std::lround(b.largeur * e));
    const auto h = static_cast<std::uint32_t>(std::lround(b.hauteur * e));
    if (l == 0 || h == 0) return;
    auto image = charger(cx, chemin, l, h);
    if (!image) return;
    Image i;
    i.bornes = b;
    i.masque = cx.masque();
    i.image = std::move(image);
    i.couleur = couleur.avec_opacite(cx.opacite());
    cx.scene_en_cours().ajouter(std::move(i));
  });
}

std::size_t illustrations_en_cache() { return cache().size(); }
void vider_les_illustrations() { cache().clear(); }

}  // namespace orvath::cadriciel::cadre
