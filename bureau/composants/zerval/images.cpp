#include "bureau/composants/zerval/images.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include <fmt/format.h>

#include "bureau/composants/image_cairo.hpp"
#include "bureau/composants/zerval/reaction/figure.hpp"

namespace orvath::composants::zerval {

namespace {

std::uint64_t fnv1a(std::string_view t) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (unsigned char c : t) {
    h ^= c;
    h *= 0x100000001B3ull;
  }
  return h;
}

struct Cache {
  std::unordered_map<std::string, std::shared_ptr<const ImageSvg>> images;
  bool tenu = false;
};

Cache& cache() {
  thread_local Cache c;
  return c;
}

}  // namespace

ImageSvg::ImageSvg(std::string texte, float largeur, float hauteur)
    : texte_(std::move(texte)), id_(fnv1a(texte_)), largeur_(largeur), hauteur_(hauteur) {}

std::shared_ptr<const cadriciel::cadre::ImageDeRendu> ImageSvg::pixels(float echelle) const {
  const auto cote = [&](float x) {
    const long n = std::lround(static_cast<double>(x) * echelle);
    return static_cast<std::uint32_t>(std::max(n, 1L));
  };
  const std::uint32_t l = cote(largeur_), h = cote(hauteur_);
  std::lock_guard garde(verrou_);
  if (pixels_ && l == largeur_en_pixels_ && h == hauteur_en_pixels_) return pixels_;
  auto p = rasteriser_svg_en_couleur(texte_, l, h);
  pixels_ = p ? image_de_rendu(*p) : nullptr;
  largeur_en_pixels_ = l;
  hauteur_en_pixels_ = h;
  return pixels_;
}

std::shared_ptr<const ImageSvg> image_en_cache(std::string_view cle, const std::function<PictureAFaire()>& fabriquer) {
  auto& c = cache();
  if (c.tenu) {
    std::fputs("cache d'images du fil déjà tenu\n", stderr);
    std::abort();
  }
  c.tenu = true;
  if (c.images.size() > 600) c.images.clear();
  std::shared_ptr<const ImageSvg> image;
  if (auto it = c.images.find(std::string(cle)); it != c.images.end()) {
    image = it->second;
  } else {
    auto a_faire = fabriquer();
    image = std::make_shared<const ImageSvg>(std::move(a_faire.svg), a_faire.largeur, a_faire.hauteur);
    c.images.emplace(std::string(cle), image);
  }
  c.tenu = false;
  return image;
}

std::size_t images_en_cache() { return cache().images.size(); }

std::int64_t taille_quantifiee(float taille) {
  return static_cast<std::int64_t>(std::round(static_cast<double>(taille) * 4.0));
}

std::string svg_de_fond_de_tuile_logo(float taille) {
  CroquisSvg c;
  const std::array<ArretDeDegrade, 2> fond{{{0, 0x0B1A2C, 1}, {1, 0x040810, 1}}};
  const std::array<ArretDeDegrade, 3> lueur{{{0, 0x3BD6FF, 0.5f}, {0.5f, 0x3BD6FF, 0.1f}, {1, 0x3BD6FF, 0}}};
  const std::array<ArretDeDegrade, 2> reflet{{{0, 0xFFFFFF, 0.1f}, {1, 0xFFFFFF, 0}}};
  const auto a = degrade_lineaire(c, fond, 0, 100);
  const auto b = degrade_radial(c, lueur, 50, 50, 60);
  const auto d = degrade_lineaire(c, reflet, 0, 50);
  for (const auto& id : {a, b, d}) c.corps += fmt::format(R"~(<rect width="100" height="100" fill="url(#{})"/>)~", id);
  c.corps +=
      R"~(<rect x="0.5" y="0.5" width="99" height="99" rx="22" fill="none" stroke="#FFFFFF" stroke-opacity="0.2" stroke-width="1.2"/>)~";
  return document_svg(std::move(c), "0 0 100 100", taille, taille);
}

std::shared_ptr<const ImageSvg> fond_de_tuile_logo(float taille) {
  return image_en_cache(fmt::format("fond-logo-{}", nombre_court(taille * 4)), [&] {
    return PictureAFaire{svg_de_fond_de_tuile_logo(taille), taille, taille};
  });
}

PlacementDeLaTuileLogo placement_de_la_tuile_logo(float taille) {
  const float m = 1.08f * taille;
  return {0.225f * taille, m, (taille - m * 200 / 240) / 2, taille / 2 - m * 104 / 240 + 0.01f * taille};
}

std::string halo_rond(bool fort, float taille) {
  CroquisSvg c;
  const std::array<ArretDeDegrade, 3> arrets{{{0, 0x3BD6FF, fort ? 0.32f : 0.18f}, {0.5f, 0x3BD6FF, 0.04f}, {1, 0x3BD6FF, 0}}};
  const auto id = degrade_radial(c, arrets, 50, 50, 55);
  c.corps += fmt::format(R"~(<circle cx="50" cy="50" r="50" fill="url(#{})"/>)~", id);
  return document_svg(std::move(c), "0 0 100 100", taille, taille);
}

std::string svg_de_reaction(const reaction::ParametresDeReaction& p, float taille) {
  CroquisSvg c;
  for (const auto& forme : reaction::dessiner_reaction(p)) reaction::ecrire_forme_svg(c, forme);
  return document_svg(std::move(c), "0 0 100 100", taille, taille);
}

std::shared_ptr<const ImageSvg> image_de_reaction(reaction::GenreDeReaction genre, float taille) {
  const auto g = static_cast<std::uint8_t>(genre) > 5 ? reaction::GenreDeReaction::Adorer : genre;
  return image_en_cache(fmt::format("reaction-{}-{}", reaction::nom_de_genre(g), taille_quantifiee(taille)), [&] {
    reaction::ParametresDeReaction p;
    p.genre = g;
    p.echelle = taille < 32 ? 1.22 : 1.1;
    return PictureAFaire{svg_de_reaction(p, taille), taille, taille};
  });
}

}  // namespace orvath::composants::zerval
