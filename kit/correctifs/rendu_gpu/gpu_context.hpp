#pragma once
// The process's one bundle of GPU objects that every window draws with:
// instance, chosen adapter, device and queue, with the device's health
// record. Made when the first window opens and again after device loss.

#include <array>
#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "cadriciel/gpu/objets.hpp"
#include "kit/correctifs/rendu_gpu/erreur_rendu.hpp"
#include "kit/correctifs/rendu_gpu/surface_configuration.hpp"

namespace orvath::kit::rendu_gpu {

// Written by the GPU layer's callbacks from any thread: the counter and
// last error under the lock, the loss flag as an atomic.
struct GpuHealth {
  std::mutex lock;
  std::uint64_t error_count = 0;
  std::optional<std::string> last_error;
  std::atomic<bool> device_lost{false};
};

// The display server's GPU, as PCI ids.
struct CompositorGpuHint {
  std::uint32_t vendor_id = 0;
  std::uint32_t device_id = 0;
};

struct GpuContext {
  std::shared_ptr<gpu::Instance> instance;
  std::shared_ptr<gpu::Adaptateur> adapter;
  std::shared_ptr<gpu::Appareil> device;
  std::shared_ptr<gpu::FileGpu> queue;
  std::shared_ptr<GpuHealth> health;
  gpu::FormatTexture color_atlas_format = gpu::FormatTexture::bgra8_unorm;
  bool dual_source_blending = false;
  gpu::Moteur backend = gpu::Moteur::vulkan;

  // Reads the device-id override from the environment (see parse_pci_id).
  static std::expected<std::shared_ptr<GpuContext>, ErreurRendu> create(
      std::shared_ptr<gpu::Instance> instance, gpu::Surface& surface, const SurfaceRequest& request,
      std::optional<CompositorGpuHint> compositor_gpu, bool skip_software);
  // The same with the override given.
  static std::expected<std::shared_ptr<GpuContext>, ErreurRendu> create(
      std::shared_ptr<gpu::Instance> instance, gpu::Surface& surface, const SurfaceRequest& request,
      std::optional<CompositorGpuHint> compositor_gpu, bool skip_software, std::optional<std::uint16_t> device_override);
};

// The one context cell of the process, held by the platform window layer
// and by every renderer made from its context. Used on the UI thread only.
using GpuContextCell = std::shared_ptr<std::optional<std::shared_ptr<GpuContext>>>;

// The environment variable holding a four-hex-digit PCI device id that
// moves that device to the front of the adapter ranking.
inline constexpr const char* device_override_variable = "ORVATH_GPU_DEVICE_ID";

// Reads the override: nothing when the variable is absent; when it is not
// UTF-8 or not four hexadecimal digits (after trimming blanks and one
// "0x"/"0X"), logs the error and gives nothing.
std::optional<std::uint16_t> parse_pci_id(const std::optional<std::string>& value);
// The parse itself: the id or "Expected a 4 digit PCI ID in hexadecimal format".
std::expected<std::uint16_t, std::string> parse_pci_digits(std::string_view value);

// Lower ranks first; bytes compared in order (override, compositor, type, backend).
std::array<std::uint8_t, 4> adapter_rank(const gpu::DescriptionAdaptateur& adapter,
                                         std::optional<std::uint16_t> device_override,
                                         std::optional<CompositorGpuHint> compositor_gpu);

// The limits every device is opened with, from the adapter's own.
gpu::Limites requested_limits(const gpu::Limites& adapter);

std::expected<void, ErreurRendu> check_surface_compatible(const GpuContext& context, gpu::Surface& surface);

// The handlers installed on the device (public for the tests).
void on_device_lost(GpuHealth& health, gpu::RaisonPerte reason, const std::string& message);
void on_uncaptured_error(GpuHealth& health, const gpu::ErreurGpu& error);

// The display server's GPU from sysfs: "<root>/dev/char/<major>:<minor>/device/vendor"
// and ".../device/device"; nothing when either cannot be read.
std::optional<CompositorGpuHint> compositor_gpu_from_sysfs(const std::string& sysfs_root, std::uint32_t major,
                                                           std::uint32_t minor);

// "0x" and four lower-case hex digits.
std::string pci_id_text(std::uint32_t id);

}  // namespace orvath::kit::rendu_gpu
