#include "bureau/exemple/photos.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

#include <fmt/format.h>

#include "bureau/exemple/dossier_exemple.hpp"
#include "bureau/exemple/png_en_memoire.hpp"
#include "donnees/fichiers.hpp"

namespace orvath::bureau::exemple {

namespace {

using Cle = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>;

struct Cache {
  std::mutex verrou;
  std::map<Cle, ImagePartagee> photos;
};
Cache& cache() {
  static Cache c;
  return c;
}

std::mutex& verrou_des_fichiers() {
  static std::mutex m;
  return m;
}

struct Couleur {
  float r, g, b;
};

float borne(float v) { return std::clamp(v, 0.0f, 255.0f); }
Couleur tronquee(Couleur c) {
  return {std::trunc(borne(c.r)), std::trunc(borne(c.g)), std::trunc(borne(c.b))};
}
Couleur vers(Couleur de, Couleur a, float k) {
  return {de.r + k * (a.r - de.r), de.g + k * (a.g - de.g), de.b + k * (a.b - de.b)};
}

}  // namespace

std::pair<std::uint32_t, std::uint32_t> taille_de_photo(std::uint32_t largeur, std::uint32_t hauteur) noexcept {
  const std::uint64_t l = std::max<std::uint32_t>(largeur, 1);
  const std::uint64_t h = std::max<std::uint32_t>(hauteur, 1);
  const std::uint64_t haut = std::clamp<std::uint64_t>(h * 480 / l, 120, 640);
  return {480, static_cast<std::uint32_t>(haut)};
}

std::vector<std::uint8_t> peindre_photo(std::uint32_t teinte, std::uint32_t largeur, std::uint32_t hauteur) {
  const auto [W, H] = taille_de_photo(largeur, hauteur);
  const float r = static_cast<float>((teinte >> 16) & 0xFF);
  const float g = static_cast<float>((teinte >> 8) & 0xFF);
  const float b = static_cast<float>(teinte & 0xFF);
  const Couleur ciel = tronquee({r + 0.25f * (255 - r), g + 0.25f * (255 - g), b + 0.25f * (255 - b)});
  const Couleur horizon = tronquee({r + 0.55f * (255 - r), g + 0.55f * (214 - g), b + 0.55f * (170 - b)});
  const Couleur collines = tronquee({r + 0.6f * (70 - r), g + 0.6f * (120 - g), b + 0.6f * (60 - b)});
  const Couleur sol = tronquee({r + 0.7f * (30 - r), g + 0.7f * (40 - g), b + 0.7f * (45 - b)});
  const Couleur montagne = tronquee({r + 0.45f * (60 - r), g + 0.45f * (70 - g), b + 0.45f * (95 - b)});
  const Couleur neige{245, 248, 252};
  const Couleur soleil{255, 236, 180};
  const float fw = static_cast<float>(W);
  const float fh = static_cast<float>(H);

  // The colour of one sample, its channels truncated to whole bytes.
  auto echantillon = [&](float p, float q) -> Couleur {
    if (q > 0.82f) return tronquee(vers(collines, sol, std::clamp((q - 0.82f) / 0.18f, 0.0f, 1.0f)));
    const float h = 0.58f + 0.08f * std::sin(6 * p + 2) + 0.04f * std::sin(17 * p);
    if (q > h) return tronquee(vers(sol, collines, std::clamp((q - h) / (0.82f - h), 0.0f, 1.0f)));
    const float m = 0.42f + 0.1f * std::sin(9 * p) + 0.06f * std::sin(23 * p + 1);
    if (q > m) return (m < 0.42f && q < m + 0.03f) ? neige : montagne;
    const float dq = (q - 0.2f) * fh / fw;
    const float dp = p - 0.74f;
    if (dq * dq + dp * dp <= 0.0036f) return soleil;
    return tronquee(vers(ciel, horizon, std::clamp(q / 0.6f, 0.0f, 1.0f)));
  };

  static constexpr float decalages[4][2] = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}};
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(W) * H * 4);
  for (std::uint32_t y = 0; y < H; ++y) {
    for (std::uint32_t x = 0; x < W; ++x) {
      Couleur somme{0, 0, 0};
      for (const auto& d : decalages) {
        const Couleur c = echantillon((static_cast<float>(x) + d[0]) / fw, (static_cast<float>(y) + d[1]) / fh);
        somme = {somme.r + c.r, somme.g + c.g, somme.b + c.b};
      }
      const Couleur moyenne = tronquee({somme.r / 4, somme.g / 4, somme.b / 4});
      std::uint8_t* px = &pixels[(static_cast<std::size_t>(y) * W + x) * 4];
      px[0] = static_cast<std::uint8_t>(moyenne.r);
      px[1] = static_cast<std::uint8_t>(moyenne.g);
      px[2] = static_cast<std::uint8_t>(moyenne.b);
      px[3] = 255;
    }
  }
  return pixels;
}

ImagePartagee photo_exemple(std::uint32_t teinte, std::uint32_t largeur, std::uint32_t hauteur) {
  const Cle cle{teinte, largeur, hauteur};
  Cache& c = cache();
  {
    std::lock_guard garde(c.verrou);
    if (auto trouve = c.photos.find(cle); trouve != c.photos.end()) return trouve->second;
  }
  const auto [W, H] = taille_de_photo(largeur, hauteur);
  auto png = png_en_memoire(W, H, peindre_photo(teinte, largeur, hauteur));
  if (!png) return nullptr;
  ImagePartagee image = image_partagee(std::move(*png));
  std::lock_guard garde(c.verrou);
  c.photos[cle] = image;
  return image;
}

std::string nom_de_fichier_photo(std::uint32_t teinte, std::uint32_t largeur, std::uint32_t hauteur) {
  return fmt::format("photo-{:06x}-{}x{}.png", teinte & 0xFFFFFF, largeur, hauteur);
}

std::optional<std::filesystem::path> fichier_photo_exemple(std::uint32_t teinte, std::uint32_t largeur,
                                                           std::uint32_t hauteur,
                                                           const EnvironnementDInstance& environnement) {
  std::lock_guard garde(verrou_des_fichiers());
  auto dossier = sous_dossier_exemple("expressions", environnement);
  if (!dossier) return std::nullopt;
  std::filesystem::path chemin = *dossier / nom_de_fichier_photo(teinte, largeur, hauteur);
  struct stat etat {};
  if (::lstat(chemin.c_str(), &etat) == 0 && S_ISREG(etat.st_mode)) return chemin;
  ImagePartagee octets = photo_exemple(teinte, largeur, hauteur);
  if (!octets) return std::nullopt;
  if (!donnees::ecrire_octets_fichier(chemin, *octets)) return std::nullopt;
  return chemin;
}

}  // namespace orvath::bureau::exemple
