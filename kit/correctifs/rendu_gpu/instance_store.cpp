#include "kit/correctifs/rendu_gpu/instance_store.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <bit>

#include "kit/correctifs/rendu_gpu/journal_rendu.hpp"

namespace orvath::kit::rendu_gpu {

namespace {

std::shared_ptr<gpu::Tampon> creer(gpu::Appareil& device, std::uint64_t taille) {
  return device.creer_tampon(
      {"instance_buffer", taille, gpu::usage_tampon::stockage | gpu::usage_tampon::copie_destination});
}

}  // namespace

InstanceStore::InstanceStore(gpu::Appareil& device) {
  const auto& l = device.limites();
  const std::uint64_t limite = std::min(l.max_storage_buffer_binding_size, l.max_buffer_size);
  max_capacity_ = std::min<std::uint64_t>(limite, 268435456);
  capacity_ = std::min<std::uint64_t>(limite, 2097152);
  alignment_ = std::max<std::uint64_t>(l.min_storage_buffer_offset_alignment, 1);
  buffer_ = creer(device, capacity_);
}

std::expected<void, ErreurRendu> InstanceStore::grow_instance_buffer(gpu::Appareil& device, std::uint64_t needed) {
  const std::uint64_t grown = needed <= 1 ? 1 : std::bit_ceil(needed);
  const std::uint64_t target = std::min(std::max(2 * capacity_, grown), max_capacity_);
  if (target < needed) {
    return std::unexpected(
        ErreurRendu{fmt::format("instance data needs {} bytes, above the maximum of {}", needed, max_capacity_), {}});
  }
  if (target <= capacity_) {
    return std::unexpected(
        ErreurRendu{fmt::format("frame instance data exceeds the {}-byte maximum", max_capacity_), {}});
  }
  journal().debug("instance data grown from {} to {}", capacity_, target);
  buffer_ = creer(device, target);
  capacity_ = target;
  return {};
}

std::expected<BatchPlacement, ErreurRendu> InstanceStore::place_batch(gpu::Appareil& device, gpu::FileGpu& queue,
                                                                      std::span<const std::uint8_t> bytes,
                                                                      std::uint64_t count, std::uint32_t stride,
                                                                      bool scene_batch) {
  std::uint64_t size = count * stride;
  if (size == 0 && scene_batch) size = 16;
  std::uint64_t offset = (end_offset_ + alignment_ - 1) / alignment_ * alignment_;
  if (offset + size > capacity_) {
    if (auto r = grow_instance_buffer(device, size); !r) return std::unexpected(r.error());
    offset = 0;
  }
  if (count > 0) queue.ecrire_tampon(buffer_, offset, bytes.first(count * stride));
  end_offset_ = offset + size;
  return BatchPlacement{buffer_, offset, size};
}

}  // namespace orvath::kit::rendu_gpu
