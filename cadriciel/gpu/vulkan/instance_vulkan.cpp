// The Vulkan instance, its adapters and device creation.

#define VK_USE_PLATFORM_XCB_KHR
#define VK_USE_PLATFORM_WAYLAND_KHR
#include "cadriciel/gpu/vulkan/instance_vulkan.hpp"

#include <fmt/format.h>

#include <cstring>

#include "cadriciel/gpu/vulkan/surface_vk.hpp"

namespace orvath::cadriciel::gpu {

namespace vk {
namespace {

VKAPI_ATTR VkBool32 VKAPI_CALL message_validation(VkDebugUtilsMessageSeverityFlagBitsEXT,
                                                  VkDebugUtilsMessageTypeFlagsEXT,
                                                  const VkDebugUtilsMessengerCallbackDataEXT* donnees,
                                                  void* utilisateur) {
  auto* etat = static_cast<EtatInstance*>(utilisateur);
  if (etat->sur_message && donnees && donnees->pMessage) etat->sur_message(donnees->pMessage);
  return VK_FALSE;
}

bool extension_offerte(const std::vector<VkExtensionProperties>& liste, const char* nom) {
  for (const auto& e : liste) {
    if (std::strcmp(e.extensionName, nom) == 0) return true;
  }
  return false;
}

TypeAppareil type(VkPhysicalDeviceType t) {
  switch (t) {
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return TypeAppareil::integre;
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return TypeAppareil::discret;
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return TypeAppareil::virtuel;
    case VK_PHYSICAL_DEVICE_TYPE_CPU: return TypeAppareil::processeur;
    default: return TypeAppareil::autre;
  }
}

class InstanceVk final : public Instance {
 public:
  explicit InstanceVk(std::shared_ptr<EtatInstance> etat) : Instance("instance"), etat_(std::move(etat)) {}

  std::vector<std::shared_ptr<Adaptateur>> adaptateurs() override {
    std::uint32_t n = 0;
    vkEnumeratePhysicalDevices(etat_->instance, &n, nullptr);
    std::vector<VkPhysicalDevice> physiques(n);
    vkEnumeratePhysicalDevices(etat_->instance, &n, physiques.data());
    std::vector<std::shared_ptr<Adaptateur>> liste;
    for (auto p : physiques) {
      auto a = std::make_shared<AdaptateurVk>(etat_, p);
      if (a->utilisable()) liste.push_back(std::move(a));
    }
    return liste;
  }

  std::expected<std::shared_ptr<Surface>, ErreurGpu> creer_surface(const PoigneeFenetre& poignee) override {
    auto etat = std::make_shared<EtatSurface>();
    etat->instance = etat_;
    VkResult r = VK_ERROR_EXTENSION_NOT_PRESENT;
    if (const auto* x = std::get_if<PoigneeXcb>(&poignee)) {
      if (x->connexion == nullptr || x->fenetre == 0) {
        return std::unexpected(ErreurGpu{TypeErreur::validation, "poignée de fenêtre X11 vide"});
      }
      if (etat_->xcb) {
        auto info = cree<VkXcbSurfaceCreateInfoKHR>(VK_STRUCTURE_TYPE_XCB_SURFACE_CREATE_INFO_KHR);
        info.connection = static_cast<xcb_connection_t*>(x->connexion);
        info.window = x->fenetre;
        r = vkCreateXcbSurfaceKHR(etat_->instance, &info, nullptr, &etat->surface);
      }
    } else {
      const auto& w = std::get<PoigneeWayland>(poignee);
      if (w.affichage == nullptr || w.surface == nullptr) {
        return std::unexpected(ErreurGpu{TypeErreur::validation, "poignée de fenêtre Wayland vide"});
      }
      if (etat_->wayland) {
        auto info = cree<VkWaylandSurfaceCreateInfoKHR>(VK_STRUCTURE_TYPE_WAYLAND_SURFACE_CREATE_INFO_KHR);
        info.display = static_cast<wl_display*>(w.affichage);
        info.surface = static_cast<wl_surface*>(w.surface);
        r = vkCreateWaylandSurfaceKHR(etat_->instance, &info, nullptr, &etat->surface);
      }
    }
    if (r != VK_SUCCESS) {
      etat->surface = VK_NULL_HANDLE;
      return std::unexpected(ErreurGpu{
          TypeErreur::interne, fmt::format("impossible de créer la surface Vulkan (VkResult {})",
                                           static_cast<int>(r))});
    }
    return std::make_shared<SurfaceVk>(std::move(etat));
  }

 private:
  std::shared_ptr<EtatInstance> etat_;
};

}  // namespace

AdaptateurVk::AdaptateurVk(std::shared_ptr<EtatInstance> instance, VkPhysicalDevice physique)
    : Adaptateur("adaptateur"), instance_(std::move(instance)), physique_(physique) {
  auto pilote = cree<VkPhysicalDeviceDriverProperties>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DRIVER_PROPERTIES);
  auto m3 = cree<VkPhysicalDeviceMaintenance3Properties>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_MAINTENANCE_3_PROPERTIES);
  m3.pNext = &pilote;
  auto p2 = cree<VkPhysicalDeviceProperties2>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2);
  p2.pNext = &m3;
  vkGetPhysicalDeviceProperties2(physique, &p2);
  const auto& p = p2.properties;
  description_.nom = p.deviceName;
  description_.fournisseur = p.vendorID;
  description_.peripherique = p.deviceID;
  description_.type = type(p.deviceType);
  description_.moteur = Moteur::vulkan;
  description_.pilote = pilote.driverName;
  description_.info_pilote = pilote.driverInfo;

  const auto& l = p.limits;
  limites_.max_texture_dimension_1d = l.maxImageDimension1D;
  limites_.max_texture_dimension_2d = l.maxImageDimension2D;
  limites_.max_texture_dimension_3d = l.maxImageDimension3D;
  limites_.max_texture_array_layers = l.maxImageArrayLayers;
  limites_.max_bind_groups = std::min<std::uint32_t>(l.maxBoundDescriptorSets, 8);
  limites_.max_uniform_buffer_binding_size = l.maxUniformBufferRange;
  limites_.max_storage_buffer_binding_size = l.maxStorageBufferRange;
  limites_.max_buffer_size = m3.maxMemoryAllocationSize;
  limites_.min_uniform_buffer_offset_alignment = static_cast<std::uint32_t>(l.minUniformBufferOffsetAlignment);
  limites_.min_storage_buffer_offset_alignment = static_cast<std::uint32_t>(l.minStorageBufferOffsetAlignment);
  limites_.max_color_attachments = std::min<std::uint32_t>(l.maxColorAttachments, 8);
  limites_.max_sampled_textures_per_shader_stage = std::min<std::uint32_t>(l.maxPerStageDescriptorSampledImages, 1u << 20);
  limites_.max_samplers_per_shader_stage = l.maxPerStageDescriptorSamplers;
  limites_.max_storage_buffers_per_shader_stage = l.maxPerStageDescriptorStorageBuffers;
  limites_.max_uniform_buffers_per_shader_stage = l.maxPerStageDescriptorUniformBuffers;
  limites_.max_vertex_attributes = l.maxVertexInputAttributes;

  VkPhysicalDeviceFeatures f;
  vkGetPhysicalDeviceFeatures(physique, &f);
  if (f.dualSrcBlend) fonctionnalites_.ajouter(Fonctionnalite::melange_double_source);

  std::uint32_t n = 0;
  vkEnumerateDeviceExtensionProperties(physique, nullptr, &n, nullptr);
  std::vector<VkExtensionProperties> extensions(n);
  vkEnumerateDeviceExtensionProperties(physique, nullptr, &n, extensions.data());
  vulkan_13_ = p.apiVersion >= VK_API_VERSION_1_3;
  rendu_dynamique_extension_ = extension_offerte(extensions, VK_KHR_DYNAMIC_RENDERING_EXTENSION_NAME);
  n = 0;
  vkGetPhysicalDeviceQueueFamilyProperties(physique, &n, nullptr);
  std::vector<VkQueueFamilyProperties> familles(n);
  vkGetPhysicalDeviceQueueFamilyProperties(physique, &n, familles.data());
  bool graphique = false;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (familles[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) {
      famille_ = i;
      graphique = true;
      break;
    }
  }
  utilisable_ = graphique && p.apiVersion >= VK_API_VERSION_1_1 &&
                (vulkan_13_ || rendu_dynamique_extension_) &&
                extension_offerte(extensions, VK_KHR_SWAPCHAIN_EXTENSION_NAME);
}

std::uint32_t AdaptateurVk::usages_format(FormatTexture format) const {
  VkFormatProperties p;
  vkGetPhysicalDeviceFormatProperties(physique_, vers_vk(format), &p);
  const auto f = p.optimalTilingFeatures;
  std::uint32_t u = 0;
  if (f & VK_FORMAT_FEATURE_TRANSFER_SRC_BIT) u |= usage_texture::copie_source;
  if (f & VK_FORMAT_FEATURE_TRANSFER_DST_BIT) u |= usage_texture::copie_destination;
  if (f & VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT) u |= usage_texture::liaison_texture;
  if (f & VK_FORMAT_FEATURE_STORAGE_IMAGE_BIT) u |= usage_texture::liaison_stockage;
  if (f & VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT) u |= usage_texture::attachement_rendu;
  return u;
}

std::uint32_t AdaptateurVk::echantillonnages(FormatTexture format) const {
  VkImageFormatProperties p;
  if (vkGetPhysicalDeviceImageFormatProperties(physique_, vers_vk(format), VK_IMAGE_TYPE_2D,
                                               VK_IMAGE_TILING_OPTIMAL, VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT, 0,
                                               &p) != VK_SUCCESS) {
    return 0;
  }
  return p.sampleCounts & 0x7f;
}

std::expected<std::shared_ptr<Appareil>, ErreurGpu> AdaptateurVk::demander_appareil(
    const DescripteurAppareil& d) {
  auto refus = [](std::string texte) { return std::unexpected(ErreurGpu{TypeErreur::validation, std::move(texte)}); };
  if (d.fonctionnalites.contient(Fonctionnalite::melange_double_source) &&
      !fonctionnalites_.contient(Fonctionnalite::melange_double_source)) {
    return refus("Unsupported features were requested: DUAL_SOURCE_BLENDING");
  }
  const auto& l = d.limites;
  struct Comparaison { const char* nom; std::uint64_t demande, offert; bool minimum; };
  const Comparaison comparaisons[] = {
      {"max_texture_dimension_1d", l.max_texture_dimension_1d, limites_.max_texture_dimension_1d, false},
      {"max_texture_dimension_2d", l.max_texture_dimension_2d, limites_.max_texture_dimension_2d, false},
      {"max_texture_dimension_3d", l.max_texture_dimension_3d, limites_.max_texture_dimension_3d, false},
      {"max_texture_array_layers", l.max_texture_array_layers, limites_.max_texture_array_layers, false},
      {"max_bind_groups", l.max_bind_groups, limites_.max_bind_groups, false},
      {"max_uniform_buffer_binding_size", l.max_uniform_buffer_binding_size,
       limites_.max_uniform_buffer_binding_size, false},
      {"max_storage_buffer_binding_size", l.max_storage_buffer_binding_size,
       limites_.max_storage_buffer_binding_size, false},
      {"max_buffer_size", l.max_buffer_size, limites_.max_buffer_size, false},
      {"max_color_attachments", l.max_color_attachments, limites_.max_color_attachments, false},
      {"min_uniform_buffer_offset_alignment", l.min_uniform_buffer_offset_alignment,
       limites_.min_uniform_buffer_offset_alignment, true},
      {"min_storage_buffer_offset_alignment", l.min_storage_buffer_offset_alignment,
       limites_.min_storage_buffer_offset_alignment, true},
  };
  for (const auto& c : comparaisons) {
    if (c.minimum ? c.demande < c.offert : c.demande > c.offert) {
      return refus(fmt::format("Limit '{}' value {} is better than allowed {}", c.nom, c.demande, c.offert));
    }
  }

  const float priorite = 1.0f;
  auto file = cree<VkDeviceQueueCreateInfo>(VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO);
  file.queueFamilyIndex = famille_;
  file.queueCount = 1;
  file.pQueuePriorities = &priorite;
  VkPhysicalDeviceFeatures caracteristiques{};
  caracteristiques.dualSrcBlend =
      d.fonctionnalites.contient(Fonctionnalite::melange_double_source) ? VK_TRUE : VK_FALSE;
  auto dynamique = cree<VkPhysicalDeviceDynamicRenderingFeaturesKHR>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DYNAMIC_RENDERING_FEATURES_KHR);
  dynamique.dynamicRendering = VK_TRUE;
  std::vector<const char*> extensions{VK_KHR_SWAPCHAIN_EXTENSION_NAME};
  if (!vulkan_13_) extensions.push_back(VK_KHR_DYNAMIC_RENDERING_EXTENSION_NAME);
  auto info = cree<VkDeviceCreateInfo>(VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO);
  info.pNext = &dynamique;
  info.queueCreateInfoCount = 1;
  info.pQueueCreateInfos = &file;
  info.enabledExtensionCount = static_cast<std::uint32_t>(extensions.size());
  info.ppEnabledExtensionNames = extensions.data();
  info.pEnabledFeatures = &caracteristiques;

  auto noyau = std::make_shared<Noyau>();
  noyau->instance = instance_;
  noyau->physique = physique_;
  noyau->famille = famille_;
  if (auto r = vkCreateDevice(physique_, &info, nullptr, &noyau->appareil); r != VK_SUCCESS) {
    noyau->appareil = VK_NULL_HANDLE;
    return std::unexpected(
        ErreurGpu{TypeErreur::interne, fmt::format("vkCreateDevice a échoué (VkResult {})", static_cast<int>(r))});
  }
  vkGetDeviceQueue(noyau->appareil, famille_, 0, &noyau->file);
  vkGetPhysicalDeviceMemoryProperties(physique_, &noyau->memoire);
  const char* debut = vulkan_13_ ? "vkCmdBeginRendering" : "vkCmdBeginRenderingKHR";
  const char* fin = vulkan_13_ ? "vkCmdEndRendering" : "vkCmdEndRenderingKHR";
  noyau->commencer_rendu =
      reinterpret_cast<PFN_vkCmdBeginRenderingKHR>(vkGetDeviceProcAddr(noyau->appareil, debut));
  noyau->finir_rendu = reinterpret_cast<PFN_vkCmdEndRenderingKHR>(vkGetDeviceProcAddr(noyau->appareil, fin));
  auto reserve = cree<VkCommandPoolCreateInfo>(VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO);
  reserve.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
  reserve.queueFamilyIndex = famille_;
  vkCreateCommandPool(noyau->appareil, &reserve, nullptr, &noyau->reserve);
  if (noyau->commencer_rendu == nullptr || noyau->finir_rendu == nullptr || noyau->reserve == VK_NULL_HANDLE) {
    return std::unexpected(ErreurGpu{TypeErreur::interne, "le pilote ne donne pas le rendu dynamique"});
  }
  noyau->limites = d.limites;
  noyau->fonctionnalites = d.fonctionnalites;
  return std::make_shared<AppareilVk>(std::move(noyau), d.etiquette);
}

}  // namespace vk

std::expected<std::shared_ptr<Instance>, ErreurGpu> creer_instance_vulkan(const OptionsVulkan& options) {
  auto etat = std::make_shared<vk::EtatInstance>();
  etat->sur_message = options.sur_message_validation;
  std::uint32_t n = 0;
  vkEnumerateInstanceExtensionProperties(nullptr, &n, nullptr);
  std::vector<VkExtensionProperties> offertes(n);
  vkEnumerateInstanceExtensionProperties(nullptr, &n, offertes.data());
  std::vector<const char*> extensions;
  auto ajouter = [&](const char* nom) {
    if (vk::extension_offerte(offertes, nom)) {
      extensions.push_back(nom);
      return true;
    }
    return false;
  };
  ajouter(VK_KHR_SURFACE_EXTENSION_NAME);
  etat->xcb = ajouter(VK_KHR_XCB_SURFACE_EXTENSION_NAME);
  etat->wayland = ajouter(VK_KHR_WAYLAND_SURFACE_EXTENSION_NAME);
  const bool debogage = options.validation && ajouter(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
  std::vector<const char*> couches;
  if (options.validation) couches.push_back("VK_LAYER_KHRONOS_validation");

  auto application = vk::cree<VkApplicationInfo>(VK_STRUCTURE_TYPE_APPLICATION_INFO);
  application.pApplicationName = "orvath";
  application.apiVersion = VK_API_VERSION_1_3;
  auto messager = vk::cree<VkDebugUtilsMessengerCreateInfoEXT>(VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT);
  messager.messageSeverity =
      VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
  messager.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT;
  messager.pfnUserCallback = vk::message_validation;
  messager.pUserData = etat.get();
  auto info = vk::cree<VkInstanceCreateInfo>(VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO);
  if (debogage) info.pNext = &messager;
  info.pApplicationInfo = &application;
  info.enabledExtensionCount = static_cast<std::uint32_t>(extensions.size());
  info.ppEnabledExtensionNames = extensions.data();
  info.enabledLayerCount = static_cast<std::uint32_t>(couches.size());
  info.ppEnabledLayerNames = couches.data();
  if (auto r = vkCreateInstance(&info, nullptr, &etat->instance); r != VK_SUCCESS) {
    etat->instance = VK_NULL_HANDLE;
    return std::unexpected(ErreurGpu{
        TypeErreur::interne, fmt::format("impossible de créer l'instance Vulkan (VkResult {})", static_cast<int>(r))});
  }
  if (debogage) {
    auto creer = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(etat->instance, "vkCreateDebugUtilsMessengerEXT"));
    if (creer) creer(etat->instance, &messager, nullptr, &etat->messager);
  }
  return std::make_shared<vk::InstanceVk>(std::move(etat));
}

}  // namespace orvath::cadriciel::gpu
