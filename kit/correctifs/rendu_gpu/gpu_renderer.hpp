#pragma once
// One window's renderer: turns the scene of each frame into GPU work on the
// window's surface, follows resizes and transparency switches, and rebuilds
// itself after the device is lost.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "cadriciel/gpu/objets.hpp"
#include "kit/correctifs/rendu_gpu/erreur_rendu.hpp"
#include "kit/correctifs/rendu_gpu/gpu_context.hpp"
#include "kit/correctifs/rendu_gpu/instance_store.hpp"
#include "kit/correctifs/rendu_gpu/pipelines.hpp"
#include "kit/correctifs/rendu_gpu/primitives.hpp"
#include "kit/correctifs/rendu_gpu/surface_configuration.hpp"
#include "kit/correctifs/rendu_gpu/text_settings.hpp"
#include "kit/correctifs/rendu_gpu/texte/sprite_atlas.hpp"

namespace orvath::kit::rendu_gpu {

struct AdapterDescription {
  std::string name;
  std::string driver;
  std::string driver_info;
  gpu::TypeAppareil device_type = gpu::TypeAppareil::autre;
};

// What the platform window asks to describe the window's GPU.
struct GpuDescription {
  std::string device_name;
  std::string driver_name;
  std::string driver_info;
  bool is_software_emulated = false;
};

struct GpuResources {
  AdapterDescription adapter_description;
  std::shared_ptr<gpu::Appareil> device;
  std::shared_ptr<gpu::FileGpu> queue;
  std::shared_ptr<gpu::Surface> surface;
  BindGroupLayouts layouts;
  GpuPipelines pipelines;
  std::shared_ptr<gpu::Echantillonneur> atlas_sampler;
  std::shared_ptr<gpu::Tampon> globals_buffer;
  std::shared_ptr<gpu::GroupeLiaisons> globals_bind_group;
  std::shared_ptr<gpu::GroupeLiaisons> path_globals_bind_group;
  std::uint64_t path_globals_offset = 0;
  std::uint64_t gamma_offset = 0;
  std::unique_ptr<InstanceStore> instances;
  std::shared_ptr<gpu::Texture> path_intermediate_texture;
  std::shared_ptr<gpu::VueTexture> path_intermediate_view;
  std::shared_ptr<gpu::Texture> path_msaa_texture;
  std::shared_ptr<gpu::VueTexture> path_msaa_view;
  struct AtlasBindGroup {
    std::uint64_t identity = 0;
    std::shared_ptr<gpu::GroupeLiaisons> bind_group;
  };
  std::map<std::pair<std::uint32_t, std::uint32_t>, AtlasBindGroup> atlas_texture_bind_groups;
  std::shared_ptr<SpriteAtlas> atlas;
  gpu::FormatTexture surface_format = gpu::FormatTexture::bgra8_unorm;
  gpu::FormatTexture color_atlas_format = gpu::FormatTexture::bgra8_unorm;
  std::array<float, 4> gamma_ratios{};
  std::uint32_t path_sample_count = 1;
  float grayscale_enhanced_contrast = 1.0f;
  float subpixel_enhanced_contrast = 0.5f;
  std::uint32_t max_texture_dimension = 0;
  bool dual_source_blending = false;
};

// The resources slot: active (drawn), held (kept but not drawn), absent.
enum class ResourcesState : std::uint8_t { active, held, absent };

// What recovery needs from the platform: a new instance for the window's
// display connection, and the wait between attempts (injected in tests).
// Left empty, they are a Vulkan instance and a sleep of the calling thread.
struct RecoveryEnvironment {
  std::function<std::expected<std::shared_ptr<gpu::Instance>, ErreurRendu>()> create_instance;
  std::function<void(std::chrono::milliseconds)> wait;
};

class GpuRenderer {
 public:
  static std::expected<std::unique_ptr<GpuRenderer>, ErreurRendu> create(
      GpuContextCell context_cell, const std::shared_ptr<GpuContext>& context, std::shared_ptr<gpu::Surface> surface,
      const SurfaceRequest& request, bool surface_already_configured, std::optional<CompositorGpuHint> compositor_gpu,
      std::shared_ptr<SpriteAtlas> atlas);

  // Draws and presents one frame; errors are logged or counted.
  void draw(const Scene& scene);
  void resize(std::uint32_t width, std::uint32_t height);
  void update_transparency(bool transparent);
  // Rebuilds instance, surface, context if need be, atlas and renderer in place.
  std::expected<void, ErreurRendu> recover(const gpu::PoigneeFenetre& window, const RecoveryEnvironment& environment);

  std::optional<GpuDescription> gpu_description() const;
  bool device_lost() const { return health_->device_lost.load(); }
  bool take_needs_another_frame() { return std::exchange(needs_another_frame_, false); }

  const gpu::ConfigurationSurface& surface_configuration() const { return configuration_; }
  ResourcesState resources_state() const { return state_; }
  void set_resources_state(ResourcesState state) { state_ = state; }
  GpuResources* resources() { return resources_.get(); }
  std::uint32_t consecutive_failures() const { return consecutive_failures_; }
  const std::shared_ptr<SpriteAtlas>& atlas() const { return atlas_; }
  // Recorded by the renderer itself, counted as a GPU error by the next draw.
  void set_pending_error(std::string error) { pending_error_ = std::move(error); }

 private:
  GpuRenderer() = default;

  gpu::ConfigurationSurface configuration_;
  std::optional<std::string> pending_error_;
  std::unique_ptr<GpuResources> resources_;
  ResourcesState state_ = ResourcesState::active;
  std::shared_ptr<SpriteAtlas> atlas_;
  std::shared_ptr<GpuHealth> health_;
  GpuContextCell context_cell_;
  std::uint64_t last_seen_error_count_ = 0;
  std::optional<CompositorGpuHint> compositor_gpu_;
  gpu::ModeAlpha transparent_alpha_mode_ = gpu::ModeAlpha::opaque;
  gpu::ModeAlpha opaque_alpha_mode_ = gpu::ModeAlpha::opaque;
  std::uint32_t max_texture_dimension_ = 0;
  std::uint32_t consecutive_failures_ = 0;
  bool needs_another_frame_ = false;
};

// Steps 3 to 9 of renderer creation: layouts, pipelines, sampler, globals,
// instance store, for a surface (or an offscreen target) of this format.
std::unique_ptr<GpuResources> create_gpu_resources(const GpuContext& context, std::shared_ptr<gpu::Surface> surface,
                                                   gpu::FormatTexture format, gpu::ModeAlpha alpha_mode,
                                                   std::shared_ptr<SpriteAtlas> atlas);

// Draws the scene into the target view and submits it.
std::expected<void, ErreurRendu> render_scene(GpuResources& resources, const Scene& scene,
                                              const std::shared_ptr<gpu::VueTexture>& target, std::uint32_t width,
                                              std::uint32_t height, bool premultiplied);

// Drops the path intermediate and multisample textures; the next frame makes them again.
void invalidate_intermediate_textures(GpuResources& resources);

// "Size { w px (device) × h px (device) }"
std::string size_text(std::uint32_t width, std::uint32_t height);

// The X11 window's entry: a surface for the window, the shared context
// (made here when the cell is empty), the window's atlas, the renderer.
std::expected<std::unique_ptr<GpuRenderer>, ErreurRendu> renderer_for_x11_window(
    GpuContextCell context_cell, const gpu::PoigneeXcb& window, const SurfaceRequest& request,
    std::optional<CompositorGpuHint> compositor_gpu,
    const std::function<std::expected<std::shared_ptr<gpu::Instance>, ErreurRendu>()>& create_instance);

// The Wayland window's entry: the same over the window's surface.
std::expected<std::unique_ptr<GpuRenderer>, ErreurRendu> renderer_for_wayland_window(
    GpuContextCell context_cell, const gpu::PoigneeWayland& window, const SurfaceRequest& request,
    std::optional<CompositorGpuHint> compositor_gpu,
    const std::function<std::expected<std::shared_ptr<gpu::Instance>, ErreurRendu>()>& create_instance);

}  // namespace orvath::kit::rendu_gpu
