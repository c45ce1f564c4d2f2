#include "kit/correctifs/rendu_gpu/texte/allocateur_a_etageres.hpp"

#include <algorithm>

namespace orvath::kit::rendu_gpu {

namespace {
constexpr std::int32_t cote_limite = 65535;
}

AllocateurAEtageres::AllocateurAEtageres(std::int32_t largeur, std::int32_t hauteur)
    : largeur_(std::clamp(largeur, 0, cote_limite - 1)), hauteur_(std::clamp(hauteur, 0, cote_limite - 1)) {}

std::int32_t AllocateurAEtageres::seau(std::int32_t h) {
  // Small rectangles (glyphs) in steps of 4 pixels, larger ones in steps of
  // 16 or 64, so that a shelf wastes at most a small share of its height.
  const std::int32_t pas = h <= 64 ? 4 : h <= 256 ? 16 : 64;
  return (h + pas - 1) / pas * pas;
}

std::optional<RectangleAlloue> AllocateurAEtageres::placer(std::size_t indice, std::int32_t l) {
  Etagere& e = etageres_[indice];
  // The narrowest free span that fits keeps wide spans for wide requests.
  auto meilleure = e.libres.end();
  for (auto it = e.libres.begin(); it != e.libres.end(); ++it) {
    if (it->largeur >= l && (meilleure == e.libres.end() || it->largeur < meilleure->largeur)) meilleure = it;
  }
  if (meilleure == e.libres.end()) return std::nullopt;
  const std::int32_t x = meilleure->x;
  meilleure->x += l;
  meilleure->largeur -= l;
  if (meilleure->largeur == 0) e.libres.erase(meilleure);
  ++e.occupees;
  const std::uint32_t id = prochain_id_++;
  if (prochain_id_ == 0) prochain_id_ = 1;
  allocations_.emplace(id, Emplacement{indice, x, l});
  return RectangleAlloue{id, x, e.y, l, e.hauteur};
}

std::optional<RectangleAlloue> AllocateurAEtageres::allouer(std::int32_t l, std::int32_t h) {
  if (l <= 0 || h <= 0 || l >= cote_limite || h >= cote_limite || l > largeur_ || h > hauteur_) return std::nullopt;
  const std::int32_t voulue = std::min(seau(h), hauteur_);
  // 1. A shelf of the same bucket.
  for (std::size_t i = 0; i < etageres_.size(); ++i) {
    if (etageres_[i].hauteur == voulue) {
      if (auto r = placer(i, l)) return r;
    }
  }
  // 2. An empty shelf tall enough, cut to the bucket when it is taller.
  for (std::size_t i = 0; i < etageres_.size(); ++i) {
    Etagere& e = etageres_[i];
    if (e.occupees == 0 && e.hauteur >= voulue) {
      if (e.hauteur > voulue) {
        Etagere reste{e.y + voulue, e.hauteur - voulue, {{0, largeur_}}, 0};
        e.hauteur = voulue;
        etageres_.insert(etageres_.begin() + static_cast<std::ptrdiff_t>(i) + 1, reste);
        // Shelf indexes after i moved by one.
        for (auto& [id, place] : allocations_) {
          if (place.etagere > i) ++place.etagere;
        }
      }
      return placer(i, l);
    }
  }
  // 3. A new shelf in the free height.
  if (hauteur_ - haut_libre_ >= voulue) {
    etageres_.push_back(Etagere{haut_libre_, voulue, {{0, largeur_}}, 0});
    haut_libre_ += voulue;
    return placer(etageres_.size() - 1, l);
  }
  if (hauteur_ - haut_libre_ >= h) {
    const std::int32_t reste = hauteur_ - haut_libre_;
    etageres_.push_back(Etagere{haut_libre_, reste, {{0, largeur_}}, 0});
    haut_libre_ = hauteur_;
    return placer(etageres_.size() - 1, l);
  }
  // 4. Any taller shelf with room.
  for (std::size_t i = 0; i < etageres_.size(); ++i) {
    if (etageres_[i].hauteur >= h) {
      if (auto r = placer(i, l)) return r;
    }
  }
  return std::nullopt;
}

void AllocateurAEtageres::liberer(std::uint32_t id) {
  const auto trouve = allocations_.find(id);
  if (trouve == allocations_.end()) return;
  const Emplacement place = trouve->second;
  allocations_.erase(trouve);
  Etagere& e = etageres_[place.etagere];
  auto apres = std::lower_bound(e.libres.begin(), e.libres.end(), place.x,
                                [](const Plage& p, std::int32_t x) { return p.x < x; });
  apres = e.libres.insert(apres, Plage{place.x, place.largeur});
  // Merge with the following, then the preceding span.
  if (auto suivante = apres + 1; suivante != e.libres.end() && apres->x + apres->largeur == suivante->x) {
    apres->largeur += suivante->largeur;
    e.libres.erase(suivante);
  }
  if (apres != e.libres.begin()) {
    auto precedente = apres - 1;
    if (precedente->x + precedente->largeur == apres->x) {
      precedente->largeur += apres->largeur;
      e.libres.erase(apres);
    }
  }
  --e.occupees;
  if (e.occupees != 0) return;
  // An empty shelf merges with empty neighbours; the topmost ones return
  // their height to the free space.
  std::size_t i = place.etagere;
  if (i + 1 < etageres_.size() && etageres_[i + 1].occupees == 0) {
    etageres_[i].hauteur += etageres_[i + 1].hauteur;
    etageres_.erase(etageres_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    for (auto& [autre, p] : allocations_) {
      if (p.etagere > i) --p.etagere;
    }
  }
  if (i > 0 && etageres_[i - 1].occupees == 0) {
    etageres_[i - 1].hauteur += etageres_[i].hauteur;
    etageres_.erase(etageres_.begin() + static_cast<std::ptrdiff_t>(i));
    for (auto& [autre, p] : allocations_) {
      if (p.etagere > i) --p.etagere;
    }
    --i;
  }
  etageres_[i].libres.assign(1, Plage{0, largeur_});
  while (!etageres_.empty() && etageres_.back().occupees == 0) {
    haut_libre_ = etageres_.back().y;
    etageres_.pop_back();
  }
}

}  // namespace orvath::kit::rendu_gpu
