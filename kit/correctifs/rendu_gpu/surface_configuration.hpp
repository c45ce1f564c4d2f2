#pragma once
// Choosing a window surface's configuration: format, alpha mode, size and
// present mode, from what the surface offers with an adapter.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <utility>

#include "cadriciel/gpu/objets.hpp"
#include "kit/correctifs/rendu_gpu/erreur_rendu.hpp"

namespace orvath::kit::rendu_gpu {

namespace gpu = orvath::cadriciel::gpu;

// What the window asks for; sizes in device pixels.
struct SurfaceRequest {
  std::optional<gpu::ModePresentation> present_mode;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool transparent = false;
};

struct SurfaceChoice {
  gpu::ConfigurationSurface configuration;
  gpu::ModeAlpha transparent_alpha_mode = gpu::ModeAlpha::opaque;
  gpu::ModeAlpha opaque_alpha_mode = gpu::ModeAlpha::opaque;
};

std::expected<SurfaceChoice, ErreurRendu> choose_surface_configuration(
    gpu::Surface& surface, gpu::Adaptateur& adapter, const gpu::DescriptionAdaptateur& description,
    const gpu::Limites& device_limits, const SurfaceRequest& request);

// The preferred mode when offered, else inherit, else the first offered.
std::expected<gpu::ModeAlpha, ErreurRendu> choose_alpha_mode(std::span<const gpu::ModeAlpha> supported,
                                                              gpu::ModeAlpha preferred,
                                                              const gpu::DescriptionAdaptateur& description);

// The first of Bgra8Unorm, Rgba8Unorm, a non-sRGB format, any format.
std::optional<gpu::FormatTexture> choose_surface_format(std::span<const gpu::FormatTexture> supported);

// Each side clamped to the maximum texture dimension (with a warning when
// one is above it), then raised to at least 1.
std::pair<std::uint32_t, std::uint32_t> clamp_surface_size(std::uint32_t width, std::uint32_t height,
                                                           std::uint32_t max_dimension);

}  // namespace orvath::kit::rendu_gpu
