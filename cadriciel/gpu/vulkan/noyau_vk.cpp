// Device-wide state of the Vulkan backend: memory types, submissions in
// flight, staging blocks, and the mapping of results to errors.

#include <fmt/format.h>

#include "cadriciel/gpu/vulkan/objets_vk.hpp"

namespace orvath::cadriciel::gpu::vk {

EtatInstance::~EtatInstance() {
  if (messager != VK_NULL_HANDLE) {
    auto detruire = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(instance, "vkDestroyDebugUtilsMessengerEXT"));
    if (detruire) detruire(instance, messager, nullptr);
  }
  if (instance != VK_NULL_HANDLE) vkDestroyInstance(instance, nullptr);
}

VkFormat vers_vk(FormatTexture format) {
  using F = FormatTexture;
  switch (format) {
    case F::indefini: return VK_FORMAT_UNDEFINED;
    case F::r8_unorm: return VK_FORMAT_R8_UNORM;
    case F::rg8_unorm: return VK_FORMAT_R8G8_UNORM;
    case F::rgba8_unorm: return VK_FORMAT_R8G8B8A8_UNORM;
    case F::rgba8_unorm_srgb: return VK_FORMAT_R8G8B8A8_SRGB;
    case F::bgra8_unorm: return VK_FORMAT_B8G8R8A8_UNORM;
    case F::bgra8_unorm_srgb: return VK_FORMAT_B8G8R8A8_SRGB;
    case F::rgb10a2_unorm: return VK_FORMAT_A2B10G10R10_UNORM_PACK32;
    case F::rgba16_float: return VK_FORMAT_R16G16B16A16_SFLOAT;
    case F::rgba32_float: return VK_FORMAT_R32G32B32A32_SFLOAT;
    case F::bc1_rgba_unorm: return VK_FORMAT_BC1_RGBA_UNORM_BLOCK;
    case F::bc1_rgba_unorm_srgb: return VK_FORMAT_BC1_RGBA_SRGB_BLOCK;
    case F::bc2_rgba_unorm: return VK_FORMAT_BC2_UNORM_BLOCK;
    case F::bc2_rgba_unorm_srgb: return VK_FORMAT_BC2_SRGB_BLOCK;
    case F::bc3_rgba_unorm: return VK_FORMAT_BC3_UNORM_BLOCK;
    case F::bc3_rgba_unorm_srgb: return VK_FORMAT_BC3_SRGB_BLOCK;
    case F::bc7_rgba_unorm: return VK_FORMAT_BC7_UNORM_BLOCK;
    case F::bc7_rgba_unorm_srgb: return VK_FORMAT_BC7_SRGB_BLOCK;
    case F::etc2_rgb8_unorm: return VK_FORMAT_ETC2_R8G8B8_UNORM_BLOCK;
    case F::etc2_rgb8_unorm_srgb: return VK_FORMAT_ETC2_R8G8B8_SRGB_BLOCK;
    case F::etc2_rgb8a1_unorm: return VK_FORMAT_ETC2_R8G8B8A1_UNORM_BLOCK;
    case F::etc2_rgb8a1_unorm_srgb: return VK_FORMAT_ETC2_R8G8B8A1_SRGB_BLOCK;
    case F::etc2_rgba8_unorm: return VK_FORMAT_ETC2_R8G8B8A8_UNORM_BLOCK;
    case F::etc2_rgba8_unorm_srgb: return VK_FORMAT_ETC2_R8G8B8A8_SRGB_BLOCK;
    case F::astc_4x4_unorm: return VK_FORMAT_ASTC_4x4_UNORM_BLOCK;
    case F::astc_4x4_unorm_srgb: return VK_FORMAT_ASTC_4x4_SRGB_BLOCK;
  }
  return VK_FORMAT_UNDEFINED;
}

FormatTexture depuis_vk(VkFormat format) {
  for (std::uint32_t i = 1; i <= static_cast<std::uint32_t>(FormatTexture::astc_4x4_unorm_srgb); ++i) {
    auto f = static_cast<FormatTexture>(i);
    if (vers_vk(f) == format) return f;
  }
  return FormatTexture::indefini;
}

void signaler_resultat(Noyau& noyau, VkResult resultat, const char* appel) {
  switch (resultat) {
    case VK_SUCCESS:
      return;
    case VK_ERROR_DEVICE_LOST:
      noyau.erreurs.perdre(RaisonPerte::inconnue, fmt::format("{} a rendu VK_ERROR_DEVICE_LOST", appel));
      return;
    case VK_ERROR_OUT_OF_HOST_MEMORY:
    case VK_ERROR_OUT_OF_DEVICE_MEMORY:
      noyau.erreurs.signaler({TypeErreur::memoire, "Out of Memory"});
      return;
    default:
      noyau.erreurs.signaler(
          {TypeErreur::interne, fmt::format("{} a échoué (VkResult {})", appel, static_cast<int>(resultat))});
  }
}

Bloc::~Bloc() {
  if (tampon != VK_NULL_HANDLE) vkDestroyBuffer(noyau->appareil, tampon, nullptr);
  if (memoire != VK_NULL_HANDLE) vkFreeMemory(noyau->appareil, memoire, nullptr);
}

Noyau::~Noyau() {
  if (appareil == VK_NULL_HANDLE) return;
  vkDeviceWaitIdle(appareil);
  recycler(true);
  blocs_libres.clear();
  if (reserve != VK_NULL_HANDLE) vkDestroyCommandPool(appareil, reserve, nullptr);
  vkDestroyDevice(appareil, nullptr);
}

std::uint32_t Noyau::type_memoire(std::uint32_t bits, VkMemoryPropertyFlags voulues) const {
  for (std::uint32_t i = 0; i < memoire.memoryTypeCount; ++i) {
    if ((bits & (1u << i)) && (memoire.memoryTypes[i].propertyFlags & voulues) == voulues) return i;
  }
  return UINT32_MAX;
}

void Noyau::recycler(bool tout) {
  std::deque<Soumission> finies;
  {
    std::lock_guard garde(verrou);
    while (!en_cours.empty()) {
      auto& s = en_cours.front();
      VkResult etat = tout ? vkWaitForFences(appareil, 1, &s.barriere, VK_TRUE, UINT64_MAX)
                           : vkGetFenceStatus(appareil, s.barriere);
      if (etat == VK_NOT_READY || etat == VK_TIMEOUT) break;
      if (etat == VK_ERROR_DEVICE_LOST) {
        // A lost device never signals again: wait for the driver to drain.
        erreurs.perdre(RaisonPerte::inconnue, "la barrière d'une soumission a rendu VK_ERROR_DEVICE_LOST");
        vkDeviceWaitIdle(appareil);
      }
      finies.push_back(std::move(s));
      en_cours.pop_front();
    }
  }
  for (auto& s : finies) {
    vkDestroyFence(appareil, s.barriere, nullptr);
    if (!s.commandes.empty()) {
      vkFreeCommandBuffers(appareil, reserve, static_cast<std::uint32_t>(s.commandes.size()),
                           s.commandes.data());
    }
    for (auto& b : s.blocs) {
      if (blocs_libres.size() < 8) blocs_libres.push_back(std::move(b));
    }
  }
}

std::shared_ptr<Bloc> Noyau::bloc(std::uint64_t taille) {
  for (auto it = blocs_libres.begin(); it != blocs_libres.end(); ++it) {
    if ((*it)->taille >= taille) {
      auto b = std::move(*it);
      blocs_libres.erase(it);
      return b;
    }
  }
  auto b = std::make_shared<Bloc>();
  b->noyau = this;
  b->taille = std::max<std::uint64_t>(taille, 4u << 20);
  auto info = cree<VkBufferCreateInfo>(VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO);
  info.size = b->taille;
  info.usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
  info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  if (auto r = vkCreateBuffer(appareil, &info, nullptr, &b->tampon); r != VK_SUCCESS) {
    signaler_resultat(*this, r, "vkCreateBuffer");
    return nullptr;
  }
  VkMemoryRequirements besoins;
  vkGetBufferMemoryRequirements(appareil, b->tampon, &besoins);
  auto alloc = cree<VkMemoryAllocateInfo>(VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO);
  alloc.allocationSize = besoins.size;
  alloc.memoryTypeIndex = type_memoire(besoins.memoryTypeBits, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT |
                                                                   VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
  if (auto r = vkAllocateMemory(appareil, &alloc, nullptr, &b->memoire); r != VK_SUCCESS) {
    signaler_resultat(*this, r, "vkAllocateMemory");
    return nullptr;
  }
  vkBindBufferMemory(appareil, b->tampon, b->memoire, 0);
  void* p = nullptr;
  vkMapMemory(appareil, b->memoire, 0, VK_WHOLE_SIZE, 0, &p);
  b->donnees = static_cast<std::uint8_t*>(p);
  return b;
}

VkCommandBuffer Noyau::nouvelles_commandes() {
  auto info = cree<VkCommandBufferAllocateInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO);
  info.commandPool = reserve;
  info.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
  info.commandBufferCount = 1;
  VkCommandBuffer commandes = VK_NULL_HANDLE;
  if (auto r = vkAllocateCommandBuffers(appareil, &info, &commandes); r != VK_SUCCESS) {
    signaler_resultat(*this, r, "vkAllocateCommandBuffers");
    return VK_NULL_HANDLE;
  }
  auto debut = cree<VkCommandBufferBeginInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO);
  debut.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
  vkBeginCommandBuffer(commandes, &debut);
  // Every command buffer starts and ends with a full barrier: work of one
  // submission sees the writes of the previous ones, and staged writes do
  // not overtake reads still running.
  auto barriere = cree<VkMemoryBarrier>(VK_STRUCTURE_TYPE_MEMORY_BARRIER);
  barriere.srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
  barriere.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
  vkCmdPipelineBarrier(commandes, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT,
                       0, 1, &barriere, 0, nullptr, 0, nullptr);
  return commandes;
}

void Noyau::soumettre(std::vector<VkCommandBuffer> commandes, std::vector<std::shared_ptr<void>> refs,
                      std::vector<std::shared_ptr<Bloc>> blocs, std::span<const VkSemaphore> signaux) {
  recycler(false);
  auto info_barriere = cree<VkFenceCreateInfo>(VK_STRUCTURE_TYPE_FENCE_CREATE_INFO);
  Soumission s;
  vkCreateFence(appareil, &info_barriere, nullptr, &s.barriere);
  auto info = cree<VkSubmitInfo>(VK_STRUCTURE_TYPE_SUBMIT_INFO);
  info.commandBufferCount = static_cast<std::uint32_t>(commandes.size());
  info.pCommandBuffers = commandes.data();
  info.signalSemaphoreCount = static_cast<std::uint32_t>(signaux.size());
  info.pSignalSemaphores = signaux.data();
  VkResult r = erreurs.perdu() ? VK_ERROR_DEVICE_LOST : vkQueueSubmit(file, 1, &info, s.barriere);
  s.commandes = std::move(commandes);
  s.references = std::move(refs);
  s.blocs = std::move(blocs);
  if (r != VK_SUCCESS) {
    signaler_resultat(*this, r, "vkQueueSubmit");
    // Nothing was queued: release at once, the fence will never signal.
    vkDestroyFence(appareil, s.barriere, nullptr);
    if (!s.commandes.empty()) {
      vkFreeCommandBuffers(appareil, reserve, static_cast<std::uint32_t>(s.commandes.size()),
                           s.commandes.data());
    }
    return;
  }
  std::lock_guard garde(verrou);
  en_cours.push_back(std::move(s));
}

}  // namespace orvath::cadriciel::gpu::vk
