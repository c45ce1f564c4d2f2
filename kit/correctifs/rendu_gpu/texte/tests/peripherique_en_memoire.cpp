#include "peripherique_en_memoire.hpp"

#include <algorithm>
#include <stdexcept>

namespace orvath::kit::rendu_gpu::essai {

std::expected<PoigneesDeTexture, ErreurTexte> PeripheriqueEnMemoire::creer_texture(const DescripteurDeTexture& d) {
  auto t = std::make_shared<TextureEnMemoire>();
  t->descripteur = d;
  t->octets.assign(static_cast<std::size_t>(d.largeur) * d.hauteur * octets_par_pixel(d.format), 0);
  ++textures_creees;
  toutes.push_back(t);
  return PoigneesDeTexture{t, t};
}

void PeripheriqueEnMemoire::ecrire_texture(const PoigneesDeTexture& p, std::uint32_t x, std::uint32_t y,
                                           std::uint32_t largeur, std::uint32_t hauteur,
                                           std::span<const std::uint8_t> octets, std::uint32_t octets_par_ligne) {
  TextureEnMemoire& t = de(p);
  const std::uint32_t opp = octets_par_pixel(t.descripteur.format);
  if (x + largeur > t.descripteur.largeur || y + hauteur > t.descripteur.hauteur ||
      octets.size() < static_cast<std::size_t>(octets_par_ligne) * hauteur || octets_par_ligne != largeur * opp) {
    throw std::logic_error("écriture hors de la texture");
  }
  for (std::uint32_t r = 0; r < hauteur; ++r) {
    std::copy_n(octets.data() + static_cast<std::size_t>(r) * octets_par_ligne, octets_par_ligne,
                t.octets.data() + (static_cast<std::size_t>(y + r) * t.descripteur.largeur + x) * opp);
  }
  ++ecritures;
}

}  // namespace orvath::kit::rendu_gpu::essai
