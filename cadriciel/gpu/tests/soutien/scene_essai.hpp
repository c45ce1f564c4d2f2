#pragma once
// Test support: the small scene the GPU layer's tests draw (solid quads with
// blending, a multisampled triangle resolved and sampled, a nearest-filtered
// 2×2 texture, a dual-source quad), recorded into any target view.

#include <memory>

#include "cadriciel/gpu/objets.hpp"

namespace orvath::cadriciel::gpu::essai {

inline constexpr std::uint32_t cote_scene = 64;

class SceneEssai {
 public:
  // Creates the pipelines and resources for targets of this format.
  SceneEssai(Appareil& appareil, FormatTexture format);
  // Records and submits the whole frame into the view (cote_scene square).
  void dessiner(const std::shared_ptr<VueTexture>& cible);

 private:
  Appareil& appareil_;
  std::shared_ptr<DispositionGroupe> globales_, instances_, texture_;
  std::shared_ptr<PipelineRendu> triangle_, quads_, texturee_, double_;
  std::shared_ptr<GroupeLiaisons> groupe_globales_, groupe_quads_, groupe_intermediaire_, groupe_damier_;
  std::shared_ptr<VueTexture> msaa_, intermediaire_;
};

}  // namespace orvath::cadriciel::gpu::essai
