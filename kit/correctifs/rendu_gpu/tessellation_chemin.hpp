#pragma once
// Turns a path's closed outlines into triangles with the GLU tessellator.
// The triangles never overlap, as premultiplied path blending requires; a
// point is inside by the non-zero winding rule.

#include <expected>
#include <vector>

#include "kit/correctifs/rendu_gpu/erreur_rendu.hpp"
#include "kit/correctifs/rendu_gpu/primitives.hpp"

namespace orvath::kit::rendu_gpu {

struct PointChemin {
  float x = 0;
  float y = 0;
};

// Every vertex gets st (0, 1): fully covered, no curve.
std::expected<std::vector<PathVertex>, ErreurRendu> tessellate_path(
    const std::vector<std::vector<PointChemin>>& contours);

}  // namespace orvath::kit::rendu_gpu
