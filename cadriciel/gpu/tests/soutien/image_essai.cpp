#include "cadriciel/gpu/tests/soutien/image_essai.hpp"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace orvath::cadriciel::gpu::essai {

namespace {

struct Fichier {
  std::FILE* f;
  ~Fichier() {
    if (f) std::fclose(f);
  }
};

}  // namespace

std::optional<Image> lire_png(const std::filesystem::path& chemin) {
  Fichier fichier{std::fopen(chemin.c_str(), "rbe")};
  if (!fichier.f) return std::nullopt;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  Image image;
  std::vector<png_bytep> lignes;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return std::nullopt;
  }
  png_init_io(png, fichier.f);
  png_read_info(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  image.largeur = png_get_image_width(png, info);
  image.hauteur = png_get_image_height(png, info);
  image.rgba.resize(std::size_t{image.largeur} * image.hauteur * 4);
  for (std::uint32_t y = 0; y < image.hauteur; ++y) lignes.push_back(image.rgba.data() + std::size_t{y} * image.largeur * 4);
  png_read_image(png, lignes.data());
  png_destroy_read_struct(&png, &info, nullptr);
  return image;
}

bool ecrire_png(const std::filesystem::path& chemin, const Image& image) {
  Fichier fichier{std::fopen(chemin.c_str(), "wbe")};
  if (!fichier.f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, fichier.f);
  png_set_IHDR(png, info, image.largeur, image.hauteur, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (std::uint32_t y = 0; y < image.hauteur; ++y) {
    png_write_row(png, image.rgba.data() + std::size_t{y} * image.largeur * 4);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

testing::AssertionResult egale_reference(const Image& actuelle, const std::filesystem::path& reference) {
  auto attendue = lire_png(reference);
  const auto dossier = std::filesystem::current_path() / "images-essai";
  std::filesystem::create_directories(dossier);
  const auto nom = reference.stem().string();
  const auto chemin_actuelle = dossier / (nom + ".actuelle.png");
  if (attendue && *attendue == actuelle) return testing::AssertionSuccess();
  ecrire_png(chemin_actuelle, actuelle);
  if (!attendue) {
    return testing::AssertionFailure() << "image de référence illisible: " << reference
                                       << "; image obtenue écrite dans " << chemin_actuelle;
  }
  if (attendue->largeur != actuelle.largeur || attendue->hauteur != actuelle.hauteur) {
    return testing::AssertionFailure() << "taille " << actuelle.largeur << "×" << actuelle.hauteur
                                       << " au lieu de " << attendue->largeur << "×" << attendue->hauteur
                                       << "; image obtenue: " << chemin_actuelle;
  }
  Image difference = actuelle;
  std::size_t differents = 0;
  for (std::size_t i = 0; i < actuelle.rgba.size(); i += 4) {
    bool egal = std::equal(actuelle.rgba.begin() + static_cast<std::ptrdiff_t>(i),
                           actuelle.rgba.begin() + static_cast<std::ptrdiff_t>(i + 4),
                           attendue->rgba.begin() + static_cast<std::ptrdiff_t>(i));
    if (egal) {
      for (int c = 0; c < 3; ++c) difference.rgba[i + c] = static_cast<std::uint8_t>(attendue->rgba[i + c] / 4);
      difference.rgba[i + 3] = 255;
    } else {
      ++differents;
      difference.rgba[i] = 255;
      difference.rgba[i + 1] = 0;
      difference.rgba[i + 2] = 0;
      difference.rgba[i + 3] = 255;
    }
  }
  const auto chemin_difference = dossier / (nom + ".difference.png");
  ecrire_png(chemin_difference, difference);
  return testing::AssertionFailure() << differents << " pixels diffèrent de " << reference
                                     << "; obtenue: " << chemin_actuelle << ", différence: " << chemin_difference;
}

std::optional<Image> lire_texture(Appareil& appareil, const std::shared_ptr<Texture>& texture) {
  const auto taille = texture->taille();
  const std::uint32_t par_ligne = (taille.largeur * 4 + 255) / 256 * 256;
  auto tampon = appareil.creer_tampon(
      {"lecture", std::uint64_t{par_ligne} * taille.hauteur, usage_tampon::lecture | usage_tampon::copie_destination});
  auto encodeur = appareil.creer_encodeur("lecture");
  encodeur->copier_texture_vers_tampon(texture, tampon, par_ligne);
  auto commandes = encodeur->terminer();
  appareil.file()->soumettre(std::span(&commandes, 1));
  auto octets = tampon->lire(0, tampon->taille());
  if (!octets) return std::nullopt;
  Image image{taille.largeur, taille.hauteur, {}};
  image.rgba.resize(std::size_t{taille.largeur} * taille.hauteur * 4);
  const bool bgra = texture->format() == FormatTexture::bgra8_unorm ||
                    texture->format() == FormatTexture::bgra8_unorm_srgb;
  for (std::uint32_t y = 0; y < taille.hauteur; ++y) {
    for (std::uint32_t x = 0; x < taille.largeur; ++x) {
      const auto* s = octets->data() + std::size_t{y} * par_ligne + std::size_t{x} * 4;
      auto* d = image.rgba.data() + (std::size_t{y} * taille.largeur + x) * 4;
      d[0] = bgra ? s[2] : s[0];
      d[1] = s[1];
      d[2] = bgra ? s[0] : s[2];
      d[3] = s[3];
    }
  }
  return image;
}

std::optional<int> ecart(const Image& a, const Image& b) {
  if (a.largeur != b.largeur || a.hauteur != b.hauteur) return std::nullopt;
  int e = 0;
  for (std::size_t i = 0; i < a.rgba.size(); ++i) e = std::max(e, std::abs(a.rgba[i] - b.rgba[i]));
  return e;
}

testing::AssertionResult proche_de_la_reference(const Image& actuelle, const std::filesystem::path& chemin,
                                                int tolerance) {
  auto attendue = lire_png(chemin);
  if (!attendue) {
    const char* refaire = std::getenv("ORVATH_REFAIRE_REFERENCES");
    if (refaire && std::string(refaire) == "1" && ecrire_png(chemin, actuelle))
      return testing::AssertionFailure() << "référence écrite, à regarder : " << chemin;
  }
  if (attendue) {
    const auto e = ecart(actuelle, *attendue);
    if (e && *e <= tolerance) return testing::AssertionSuccess();
  }
  const auto dossier = std::filesystem::current_path() / "images-essai";
  std::filesystem::create_directories(dossier);
  const auto nom = chemin.stem().string();
  const auto chemin_actuelle = dossier / (nom + ".actuelle.png");
  ecrire_png(chemin_actuelle, actuelle);
  if (!attendue) return testing::AssertionFailure() << "référence illisible : " << chemin << " ; obtenue : " << chemin_actuelle;
  if (!ecart(actuelle, *attendue)) {
    return testing::AssertionFailure() << "taille " << actuelle.largeur << "×" << actuelle.hauteur << " au lieu de "
                                       << attendue->largeur << "×" << attendue->hauteur << " ; obtenue : "
                                       << chemin_actuelle;
  }
  Image difference = actuelle;
  std::size_t differents = 0;
  for (std::size_t i = 0; i < actuelle.rgba.size(); i += 4) {
    bool proche = true;
    for (int c = 0; c < 3; ++c) proche = proche && std::abs(actuelle.rgba[i + c] - attendue->rgba[i + c]) <= tolerance;
    for (int c = 0; c < 3; ++c)
      difference.rgba[i + c] = proche ? static_cast<std::uint8_t>(attendue->rgba[i + c] / 4) : (c == 0 ? 255 : 0);
    differents += proche ? 0 : 1;
  }
  const auto chemin_difference = dossier / (nom + ".difference.png");
  ecrire_png(chemin_difference, difference);
  return testing::AssertionFailure() << differents << " pixels s'écartent de plus de " << tolerance
                                     << " niveaux de " << chemin << " ; obtenue : " << chemin_actuelle
                                     << ", différence : " << chemin_difference;
}

}  // namespace orvath::cadriciel::gpu::essai
