#include "kit/correctifs/rendu_gpu/texte/pick_best_face.hpp"

#include <vector>

namespace orvath::kit::rendu_gpu {

namespace {

template <class Garder>
void filtrer(std::vector<std::size_t>& restants, std::span<const StyleDeFace> c, Garder garder) {
  std::vector<std::size_t> gardes;
  for (std::size_t i : restants) {
    if (garder(c[i])) gardes.push_back(i);
  }
  restants = std::move(gardes);
}

}  // namespace

std::optional<std::size_t> pick_best_face(std::span<const StyleDeFace> c, float etirement_voulu,
                                          StyleDePolice style_voulu, float poids_voulu) {
  std::vector<std::size_t> restants;
  for (std::size_t i = 0; i < c.size(); ++i) restants.push_back(i);
  if (restants.empty()) return std::nullopt;

  // 1. Stretch.
  {
    bool exact = false;
    for (std::size_t i : restants) exact = exact || c[i].etirement == etirement_voulu;
    float choisi = etirement_voulu;
    if (!exact) {
      std::optional<float> plus_large_des_etroits;
      for (std::size_t i : restants) {
        if (c[i].etirement < etirement_voulu && (!plus_large_des_etroits || c[i].etirement > *plus_large_des_etroits))
          plus_large_des_etroits = c[i].etirement;
      }
      if (plus_large_des_etroits) {
        choisi = *plus_large_des_etroits;
      } else {
        choisi = c[restants.front()].etirement;
        for (std::size_t i : restants) choisi = std::min(choisi, c[i].etirement);
      }
    }
    filtrer(restants, c, [&](const StyleDeFace& f) { return f.etirement == choisi; });
  }

  // 2. Style, with the second and third choices of each wanted style.
  {
    StyleDePolice ordre[3] = {style_voulu, StyleDePolice::oblique, StyleDePolice::italique};
    switch (style_voulu) {
      case StyleDePolice::normal: ordre[1] = StyleDePolice::oblique; ordre[2] = StyleDePolice::italique; break;
      case StyleDePolice::italique: ordre[1] = StyleDePolice::oblique; ordre[2] = StyleDePolice::normal; break;
      case StyleDePolice::oblique: ordre[1] = StyleDePolice::italique; ordre[2] = StyleDePolice::normal; break;
    }
    for (StyleDePolice s : ordre) {
      bool present = false;
      for (std::size_t i : restants) present = present || c[i].style == s;
      if (present) {
        filtrer(restants, c, [&](const StyleDeFace& f) { return f.style == s; });
        break;
      }
    }
  }

  // 3. Weight.
  if (!restants.empty()) {
    const float w = poids_voulu;
    auto existe = [&](float p) {
      for (std::size_t i : restants)
        if (c[i].poids == p) return true;
      return false;
    };
    float utilise = w;
    if (existe(w)) {
      utilise = w;
    } else if (w >= 400 && w < 450 && existe(500)) {
      utilise = 500;
    } else if (w >= 450 && w <= 500 && existe(400)) {
      utilise = 400;
    } else if (w <= 500) {
      std::optional<float> plus_lourd_dessous;
      float plus_leger = c[restants.front()].poids;
      for (std::size_t i : restants) {
        if (c[i].poids <= w && (!plus_lourd_dessous || c[i].poids > *plus_lourd_dessous)) plus_lourd_dessous = c[i].poids;
        plus_leger = std::min(plus_leger, c[i].poids);
      }
      utilise = plus_lourd_dessous ? *plus_lourd_dessous : plus_leger;
    } else {
      std::optional<float> plus_leger_dessus;
      float plus_lourd = c[restants.front()].poids;
      for (std::size_t i : restants) {
        if (c[i].poids >= w && (!plus_leger_dessus || c[i].poids < *plus_leger_dessus)) plus_leger_dessus = c[i].poids;
        plus_lourd = std::max(plus_lourd, c[i].poids);
      }
      utilise = plus_leger_dessus ? *plus_leger_dessus : plus_lourd;
    }
    filtrer(restants, c, [&](const StyleDeFace& f) { return f.poids == utilise; });
  }

  if (restants.empty()) return std::nullopt;
  return restants.front();
}

}  // namespace orvath::kit::rendu_gpu
