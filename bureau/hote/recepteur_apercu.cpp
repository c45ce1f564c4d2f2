#include "bureau/hote/recepteur_apercu.hpp"

#include <algorithm>
#include <atomic>
#include <limits>
#include <utility>

namespace orvath::bureau {

namespace {

std::atomic<std::uint64_t> compteur_d_images{0};

}  // namespace

std::shared_ptr<const ImageApercu> image_de_trame(std::vector<std::uint8_t> pixels,
                                                  std::uint32_t largeur, std::uint32_t hauteur) {
  std::size_t taille = 0;
  if (__builtin_mul_overflow(std::size_t{largeur}, std::size_t{hauteur}, &taille) ||
      __builtin_mul_overflow(taille, std::size_t{4}, &taille) || pixels.size() < taille) {
    return nullptr;
  }
  auto image = std::make_shared<ImageApercu>();
  image->identifiant = compteur_d_images.fetch_add(1, std::memory_order_relaxed) + 1;
  image->largeur = largeur;
  image->hauteur = hauteur;
  image->pixels = std::move(pixels);
  return image;
}

std::uint32_t largeur_cible(std::optional<std::uint32_t> largeur_affichee) noexcept {
  if (!largeur_affichee || *largeur_affichee <= 320) return 320;
  for (std::uint32_t l : {640u, 960u, 1280u}) {
    if (l >= *largeur_affichee) return l;
  }
  return 1920;
}

RecepteurApercu::RecepteurApercu(Horloge horloge) : horloge_(std::move(horloge)) {}

void RecepteurApercu::recevoir_trame(const TrameCamera& trame) {
  std::uint32_t cible = 0;
  {
    std::lock_guard garde(verrou_);
    const auto maintenant = horloge_();
    if (derniere_ && (maintenant < *derniere_ || maintenant - *derniere_ < intervalle_minimal)) {
      return;
    }
    std::optional<std::uint32_t> affichee;
    if (auto it = largeurs_.find(cle_de_l_apercu); it != largeurs_.end()) {
      affichee = it->second.first;
    }
    cible = largeur_cible(affichee);
  }
  const std::uint32_t facteur = std::max<std::uint32_t>(trame.largeur / cible, 1);
  PixelsBgra pixels = convertir_trame(trame, facteur, true);
  auto image = image_de_trame(std::move(pixels.octets), pixels.largeur, pixels.hauteur);
  if (!image || pixels.largeur == 0) return;
  std::shared_ptr<const ImageApercu> ancienne;
  {
    std::lock_guard garde(verrou_);
    ancienne = std::exchange(image_, std::move(image));
    derniere_ = horloge_();
    ++acceptees_;
  }
  // `ancienne` is released here, outside the lock, when this was its last
  // holder.
}

void RecepteurApercu::noter_largeur(std::string cle, std::uint32_t largeur) {
  std::lock_guard garde(verrou_);
  largeurs_.insert_or_assign(std::move(cle), std::pair{largeur, horloge_()});
}

std::optional<std::uint32_t> RecepteurApercu::largeur_affichee(std::string_view cle) const {
  std::lock_guard garde(verrou_);
  auto it = largeurs_.find(cle);
  if (it == largeurs_.end()) return std::nullopt;
  return it->second.first;
}

std::shared_ptr<const ImageApercu> RecepteurApercu::image() const {
  std::lock_guard garde(verrou_);
  return image_;
}

std::uint64_t RecepteurApercu::trames_acceptees() const {
  std::lock_guard garde(verrou_);
  return acceptees_;
}

void RelaisDeTrames::relayer_trame(TrameCamera trame) {
  if (recepteur_) recepteur_->recevoir_trame(trame);
  if (suivant_) suivant_(std::move(trame));
}

void RelaisDeTrames::relayer_derniere_trame(TrameCamera trame) {
  relayer_trame(std::move(trame));
  recepteur_.reset();
  suivant_ = nullptr;
}

}  // namespace orvath::bureau
