#pragma once
// The one storage buffer that holds every instance record of a frame; each
// batch takes an aligned range of it. It grows (at least doubling) when a
// batch does not fit, up to a maximum, and never truncates a batch.

#include <cstdint>
#include <expected>
#include <memory>
#include <span>

#include "cadriciel/gpu/objets.hpp"
#include "kit/correctifs/rendu_gpu/erreur_rendu.hpp"

namespace orvath::kit::rendu_gpu {

namespace gpu = orvath::cadriciel::gpu;

struct BatchPlacement {
  std::shared_ptr<gpu::Tampon> buffer;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

class InstanceStore {
 public:
  // Initial capacity min(2 MiB, binding and buffer limits); maximum
  // min(256 MiB, the same limits); alignment of storage offsets.
  explicit InstanceStore(gpu::Appareil& device);

  void begin_frame() { end_offset_ = 0; }
  // Places n records of `stride` bytes (the raw bytes); a scene batch of
  // no records still takes 16 bytes.
  std::expected<BatchPlacement, ErreurRendu> place_batch(gpu::Appareil& device, gpu::FileGpu& queue,
                                                         std::span<const std::uint8_t> bytes, std::uint64_t count,
                                                         std::uint32_t stride, bool scene_batch);
  std::expected<void, ErreurRendu> grow_instance_buffer(gpu::Appareil& device, std::uint64_t needed);

  std::uint64_t instance_capacity() const { return capacity_; }
  std::uint64_t max_instance_capacity() const { return max_capacity_; }
  std::uint64_t instance_alignment() const { return alignment_; }
  const std::shared_ptr<gpu::Tampon>& buffer() const { return buffer_; }

 private:
  std::shared_ptr<gpu::Tampon> buffer_;
  std::uint64_t capacity_ = 0;
  std::uint64_t max_capacity_ = 0;
  std::uint64_t alignment_ = 1;
  std::uint64_t end_offset_ = 0;
};

}  // namespace orvath::kit::rendu_gpu
