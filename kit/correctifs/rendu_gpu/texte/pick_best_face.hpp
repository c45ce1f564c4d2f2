#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "kit/correctifs/rendu_gpu/texte/base_de_polices.hpp"

namespace orvath::kit::rendu_gpu {

// What font matching compares of a candidate face.
struct StyleDeFace {
  float poids = 400;
  float etirement = 1.0f;  // fraction of normal width
  StyleDePolice style = StyleDePolice::normal;
};

// The CSS font-matching steps for stretch, then style, then weight, over
// candidates in list order (ties go to the earliest). Answers the position of
// the chosen candidate, or nothing for an empty list.
std::optional<std::size_t> pick_best_face(std::span<const StyleDeFace> candidats, float etirement_voulu,
                                          StyleDePolice style_voulu, float poids_voulu);

}  // namespace orvath::kit::rendu_gpu
