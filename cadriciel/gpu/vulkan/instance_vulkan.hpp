#pragma once
// The Vulkan backend of the GPU layer. Only the constructor is public; the
// objects it returns are used through the interfaces of objets.hpp.

#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "cadriciel/gpu/objets.hpp"

namespace orvath::cadriciel::gpu {

struct OptionsVulkan {
  // Turns on the Khronos validation layer; every message it gives at the
  // warning or error level reaches sur_message_validation (from any thread).
  bool validation = false;
  std::function<void(const std::string&)> sur_message_validation;
};

// Fails when the Vulkan loader or driver cannot make an instance.
std::expected<std::shared_ptr<Instance>, ErreurGpu> creer_instance_vulkan(
    const OptionsVulkan& options);

}  // namespace orvath::cadriciel::gpu
