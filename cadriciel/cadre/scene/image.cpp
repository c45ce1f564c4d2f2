#include "cadriciel/cadre/scene/image.hpp"

#include <atomic>
#include <mutex>
#include <utility>

namespace orvath::cadriciel::cadre {

namespace {

std::atomic<std::uint64_t> prochain_id{1};
std::atomic<std::size_t> vivantes{0};

struct Suivis {
  std::mutex verrou;
  std::uint64_t prochain = 1;
  std::vector<std::pair<std::uint64_t, std::shared_ptr<std::function<void(std::uint64_t)>>>> rappels;
};

Suivis& suivis() {
  // Never destroyed: images may be dropped by static destructors.
  static auto* s = new Suivis;
  return *s;
}

}  // namespace

std::shared_ptr<const ImageDeRendu> ImageDeRendu::creer(std::uint32_t largeur, std::uint32_t hauteur,
                                                        FormatDImage format, std::vector<std::uint8_t> octets) {
  const std::uint64_t par_pixel = format == FormatDImage::bgra8 ? 4 : 1;
  if (largeur == 0 || hauteur == 0 || octets.size() != std::uint64_t{largeur} * hauteur * par_pixel) return nullptr;
  ++vivantes;
  return std::shared_ptr<const ImageDeRendu>(
      new ImageDeRendu(prochain_id++, largeur, hauteur, format, std::move(octets)));
}

ImageDeRendu::~ImageDeRendu() {
  --vivantes;
  std::vector<std::shared_ptr<std::function<void(std::uint64_t)>>> a_appeler;
  {
    std::lock_guard g(suivis().verrou);
    for (const auto& [cle, r] : suivis().rappels) a_appeler.push_back(r);
  }
  for (const auto& r : a_appeler) (*r)(id_);
}

std::uint64_t suivre_les_images_liberees(std::function<void(std::uint64_t)> rappel) {
  std::lock_guard g(suivis().verrou);
  const auto cle = suivis().prochain++;
  suivis().rappels.emplace_back(cle, std::make_shared<std::function<void(std::uint64_t)>>(std::move(rappel)));
  return cle;
}

void ne_plus_suivre(std::uint64_t suivi) {
  std::lock_guard g(suivis().verrou);
  std::erase_if(suivis().rappels, [suivi](const auto& p) { return p.first == suivi; });
}

std::size_t images_vivantes() { return vivantes.load(); }

}  // namespace orvath::cadriciel::cadre
