#pragma once
// The renderer's shader modules and render pipelines, one pipeline a
// primitive kind (the subpixel one only with dual-source blending).

#include <memory>

#include "cadriciel/gpu/objets.hpp"

namespace orvath::kit::rendu_gpu {

namespace gpu = orvath::cadriciel::gpu;

struct BindGroupLayouts {
  std::shared_ptr<gpu::DispositionGroupe> globals;
  std::shared_ptr<gpu::DispositionGroupe> instances;
  std::shared_ptr<gpu::DispositionGroupe> texture;
};

BindGroupLayouts create_bind_group_layouts(gpu::Appareil& device);

struct GpuPipelines {
  std::shared_ptr<gpu::PipelineRendu> quads;
  std::shared_ptr<gpu::PipelineRendu> shadows;
  std::shared_ptr<gpu::PipelineRendu> path_rasterization;
  std::shared_ptr<gpu::PipelineRendu> paths;
  std::shared_ptr<gpu::PipelineRendu> underlines;
  std::shared_ptr<gpu::PipelineRendu> mono_sprites;
  std::shared_ptr<gpu::PipelineRendu> subpixel_sprites;   // may be null
  std::shared_ptr<gpu::PipelineRendu> poly_sprites;
};

GpuPipelines build_pipelines(gpu::Appareil& device, const BindGroupLayouts& layouts, gpu::FormatTexture surface_format,
                             gpu::ModeAlpha alpha_mode, std::uint32_t path_sample_count, bool dual_source_blending);

// "Standard" blending for the alpha mode, and the premultiplied one.
gpu::Melange standard_blending(gpu::ModeAlpha alpha_mode);
gpu::Melange premultiplied_blending();

}  // namespace orvath::kit::rendu_gpu
