#include "kit/correctifs/rendu_gpu/surface_configuration.hpp"

#include <algorithm>

#include "kit/correctifs/rendu_gpu/journal_rendu.hpp"

namespace orvath::kit::rendu_gpu {

std::optional<gpu::FormatTexture> choose_surface_format(std::span<const gpu::FormatTexture> supported) {
  using F = gpu::FormatTexture;
  for (auto voulu : {F::bgra8_unorm, F::rgba8_unorm}) {
    if (std::find(supported.begin(), supported.end(), voulu) != supported.end()) return voulu;
  }
  for (auto f : supported) {
    if (!gpu::est_srgb(f)) return f;
  }
  if (!supported.empty()) return supported.front();
  return std::nullopt;
}

std::expected<gpu::ModeAlpha, ErreurRendu> choose_alpha_mode(std::span<const gpu::ModeAlpha> supported,
                                                              gpu::ModeAlpha preferred,
                                                              const gpu::DescriptionAdaptateur& description) {
  auto offert = [&](gpu::ModeAlpha m) { return std::find(supported.begin(), supported.end(), m) != supported.end(); };
  if (offert(preferred)) return preferred;
  if (offert(gpu::ModeAlpha::herite)) return gpu::ModeAlpha::herite;
  if (!supported.empty()) return supported.front();
  return std::unexpected(ErreurRendu{"Surface reports no supported alpha modes for adapter " + description.nom, {}});
}

std::pair<std::uint32_t, std::uint32_t> clamp_surface_size(std::uint32_t width, std::uint32_t height,
                                                           std::uint32_t max_dimension) {
  const auto w = std::min(width, max_dimension);
  const auto h = std::min(height, max_dimension);
  if (width > max_dimension || height > max_dimension) {
    journal().warn(
        "Requested surface size ({}, {}) exceeds maximum texture dimension {}. Clamping to ({}, {}). Window "
        "content may not fill the entire window.",
        width, height, max_dimension, w, h);
  }
  return {std::max(w, 1u), std::max(h, 1u)};
}

std::expected<SurfaceChoice, ErreurRendu> choose_surface_configuration(
    gpu::Surface& surface, gpu::Adaptateur& adapter, const gpu::DescriptionAdaptateur& description,
    const gpu::Limites& device_limits, const SurfaceRequest& request) {
  const auto capacites = surface.capacites(adapter);
  const auto format = choose_surface_format(capacites.formats);
  if (!format) {
    return std::unexpected(ErreurRendu{"Surface reports no supported texture formats for adapter " + description.nom, {}});
  }
  auto transparent = choose_alpha_mode(capacites.modes_alpha, gpu::ModeAlpha::premultiplie, description);
  if (!transparent) return std::unexpected(transparent.error());
  auto opaque = choose_alpha_mode(capacites.modes_alpha, gpu::ModeAlpha::opaque, description);
  if (!opaque) return std::unexpected(opaque.error());
  const auto [w, h] = clamp_surface_size(request.width, request.height, device_limits.max_texture_dimension_2d);
  auto mode = gpu::ModePresentation::fifo;
  if (request.present_mode && std::find(capacites.modes_presentation.begin(), capacites.modes_presentation.end(),
                                        *request.present_mode) != capacites.modes_presentation.end()) {
    mode = *request.present_mode;
  }
  SurfaceChoice choix;
  choix.configuration.usage = gpu::usage_texture::attachement_rendu;
  choix.configuration.format = *format;
  choix.configuration.largeur = w;
  choix.configuration.hauteur = h;
  choix.configuration.mode_presentation = mode;
  choix.configuration.latence_max = 2;
  choix.configuration.mode_alpha = request.transparent ? *transparent : *opaque;
  choix.transparent_alpha_mode = *transparent;
  choix.opaque_alpha_mode = *opaque;
  return choix;
}

}  // namespace orvath::kit::rendu_gpu
