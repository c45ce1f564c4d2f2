#pragma once
// The pictures of the decoding tests, made once per test program by Pillow
// and libheif's encoder (tests/medias/images_pillow.py) in a temporary
// folder, with Pillow's decoding and resampling of them as references.
// A missing Pillow is an absent peer (tests/soutien/absent.hpp).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>

#include "bureau/medias/decodage.hpp"
#include "bureau/processus.hpp"
#include "tests/soutien/absent.hpp"
#include "tests/soutien/chemins.hpp"

namespace orvath::bureau::medias::essai {

// The folder of the pictures, or the text of why they could not be made.
inline const std::expected<std::filesystem::path, std::string>& images_d_essai() {
  static std::expected<std::filesystem::path, std::string> dossier = [] {
    std::string modele = (std::filesystem::temp_directory_path() / "orvath-images-XXXXXX").string();
    if (::mkdtemp(modele.data()) == nullptr) return std::expected<std::filesystem::path, std::string>(std::unexpected("mkdtemp"));
    const std::filesystem::path chemin = modele;
    // Removed when the test program ends.
    static struct Nettoyage {
      std::filesystem::path c;
      ~Nettoyage() {
        std::error_code e;
        std::filesystem::remove_all(c, e);
      }
    } nettoyage{chemin};
    LancementDeProcessus lancement;
    lancement.programme = "/usr/bin/python3";
    lancement.arguments = {::orvath::essais::racine() + "/tests/medias/images_pillow.py", chemin.string()};
    auto sortie = executer_processus(lancement);
    if (!sortie) return std::expected<std::filesystem::path, std::string>(std::unexpected("python3 absent"));
    if (!sortie->termine || sortie->statut != 0)
      return std::expected<std::filesystem::path, std::string>(std::unexpected("Pillow ou heif-enc : " + sortie->erreurs));
    return std::expected<std::filesystem::path, std::string>(chemin);
  }();
  return dossier;
}

#define ORVATH_IMAGES_D_ESSAI(dossier)                                                         \
  const auto& dossier##_ou_erreur = ::orvath::bureau::medias::essai::images_d_essai();        \
  if (!dossier##_ou_erreur) {                                                                  \
    ORVATH_ABSENT() << "images d'essai indisponibles : " << dossier##_ou_erreur.error();      \
  }                                                                                            \
  const std::filesystem::path& dossier = *dossier##_ou_erreur

inline std::vector<std::uint8_t> lire(const std::filesystem::path& chemin) {
  std::ifstream flux(chemin, std::ios::binary);
  return {std::istreambuf_iterator<char>(flux), std::istreambuf_iterator<char>()};
}

// A reference written by the script: width, height, then RGBA bytes.
inline ImageDecodee reference(const std::filesystem::path& chemin) {
  const auto octets = lire(chemin);
  ImageDecodee image;
  if (octets.size() < 8) return image;
  std::memcpy(&image.largeur, octets.data(), 4);
  std::memcpy(&image.hauteur, octets.data() + 4, 4);
  image.pixels.assign(octets.begin() + 8, octets.end());
  return image;
}

// Peak signal-to-noise ratio over the colour channels, in decibels.
inline double psnr(const ImageDecodee& a, const ImageDecodee& b) {
  if (a.largeur != b.largeur || a.hauteur != b.hauteur || a.pixels.size() != b.pixels.size()) return 0;
  double somme = 0;
  std::size_t n = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    if (i % 4 == 3) continue;
    const double d = static_cast<double>(a.pixels[i]) - b.pixels[i];
    somme += d * d;
    ++n;
  }
  if (somme == 0) return 200;
  return 10 * std::log10(255.0 * 255.0 / (somme / static_cast<double>(n)));
}

inline int ecart_max(const ImageDecodee& a, const ImageDecodee& b) {
  if (a.pixels.size() != b.pixels.size()) return 256;
  int m = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) m = std::max(m, std::abs(int(a.pixels[i]) - int(b.pixels[i])));
  return m;
}

}  // namespace orvath::bureau::medias::essai
