// Window surfaces of the Vulkan backend: capabilities, swapchain
// configuration, acquisition and presentation.

#define VK_USE_PLATFORM_XCB_KHR
#define VK_USE_PLATFORM_WAYLAND_KHR
#include "cadriciel/gpu/vulkan/surface_vk.hpp"

#include <fmt/format.h>

namespace orvath::cadriciel::gpu::vk {

namespace {

ModeAlpha depuis_vk(VkCompositeAlphaFlagBitsKHR a) {
  switch (a) {
    case VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR: return ModeAlpha::premultiplie;
    case VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR: return ModeAlpha::postmultiplie;
    case VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR: return ModeAlpha::herite;
    default: return ModeAlpha::opaque;
  }
}

VkPresentModeKHR vers_vk(ModePresentation m, const std::vector<VkPresentModeKHR>& offerts) {
  auto offert = [&](VkPresentModeKHR x) { return std::find(offerts.begin(), offerts.end(), x) != offerts.end(); };
  switch (m) {
    case ModePresentation::fifo_relache: return VK_PRESENT_MODE_FIFO_RELAXED_KHR;
    case ModePresentation::immediat: return VK_PRESENT_MODE_IMMEDIATE_KHR;
    case ModePresentation::boite_aux_lettres: return VK_PRESENT_MODE_MAILBOX_KHR;
    case ModePresentation::auto_sans_vsync:
      if (offert(VK_PRESENT_MODE_IMMEDIATE_KHR)) return VK_PRESENT_MODE_IMMEDIATE_KHR;
      if (offert(VK_PRESENT_MODE_MAILBOX_KHR)) return VK_PRESENT_MODE_MAILBOX_KHR;
      return VK_PRESENT_MODE_FIFO_KHR;
    default: return VK_PRESENT_MODE_FIFO_KHR;
  }
}

std::uint32_t famille_presentation(VkPhysicalDevice physique, VkSurfaceKHR surface) {
  std::uint32_t n = 0;
  vkGetPhysicalDeviceQueueFamilyProperties(physique, &n, nullptr);
  std::vector<VkQueueFamilyProperties> familles(n);
  vkGetPhysicalDeviceQueueFamilyProperties(physique, &n, familles.data());
  for (std::uint32_t i = 0; i < n; ++i) {
    VkBool32 ok = VK_FALSE;
    if ((familles[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) &&
        vkGetPhysicalDeviceSurfaceSupportKHR(physique, i, surface, &ok) == VK_SUCCESS && ok) {
      return i;
    }
  }
  return UINT32_MAX;
}

}  // namespace

EtatSurface::~EtatSurface() {
  if (surface != VK_NULL_HANDLE) vkDestroySurfaceKHR(instance->instance, surface, nullptr);
}

Chaine::~Chaine() {
  images.clear();
  if (noyau) {
    vkDeviceWaitIdle(noyau->appareil);
    for (auto s : semaphores) vkDestroySemaphore(noyau->appareil, s, nullptr);
    if (barriere != VK_NULL_HANDLE) vkDestroyFence(noyau->appareil, barriere, nullptr);
    if (chaine != VK_NULL_HANDLE) vkDestroySwapchainKHR(noyau->appareil, chaine, nullptr);
  }
}

SurfaceVk::SurfaceVk(std::shared_ptr<EtatSurface> etat) : Surface("surface"), etat_(std::move(etat)) {}

CapacitesSurface SurfaceVk::capacites(Adaptateur& adaptateur) {
  auto* vk = dynamic_cast<AdaptateurVk*>(&adaptateur);
  if (vk == nullptr) return {};
  return capacites_vk(vk->physique());
}

CapacitesSurface SurfaceVk::capacites_vk(VkPhysicalDevice p) {
  CapacitesSurface c;
  if (famille_presentation(p, etat_->surface) == UINT32_MAX) return c;
  std::uint32_t n = 0;
  vkGetPhysicalDeviceSurfaceFormatsKHR(p, etat_->surface, &n, nullptr);
  std::vector<VkSurfaceFormatKHR> formats(n);
  vkGetPhysicalDeviceSurfaceFormatsKHR(p, etat_->surface, &n, formats.data());
  for (auto f : formats) {
    if (f.colorSpace != VK_COLOR_SPACE_SRGB_NONLINEAR_KHR) continue;
    auto ff = vk::depuis_vk(f.format);
    if (ff != FormatTexture::indefini &&
        std::find(c.formats.begin(), c.formats.end(), ff) == c.formats.end()) {
      c.formats.push_back(ff);
    }
  }
  n = 0;
  vkGetPhysicalDeviceSurfacePresentModesKHR(p, etat_->surface, &n, nullptr);
  std::vector<VkPresentModeKHR> modes(n);
  vkGetPhysicalDeviceSurfacePresentModesKHR(p, etat_->surface, &n, modes.data());
  for (auto m : modes) {
    switch (m) {
      case VK_PRESENT_MODE_FIFO_KHR: c.modes_presentation.push_back(ModePresentation::fifo); break;
      case VK_PRESENT_MODE_FIFO_RELAXED_KHR: c.modes_presentation.push_back(ModePresentation::fifo_relache); break;
      case VK_PRESENT_MODE_IMMEDIATE_KHR: c.modes_presentation.push_back(ModePresentation::immediat); break;
      case VK_PRESENT_MODE_MAILBOX_KHR: c.modes_presentation.push_back(ModePresentation::boite_aux_lettres); break;
      default: break;
    }
  }
  VkSurfaceCapabilitiesKHR caps;
  if (vkGetPhysicalDeviceSurfaceCapabilitiesKHR(p, etat_->surface, &caps) == VK_SUCCESS) {
    for (auto bit : {VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR, VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR,
                     VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR, VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR}) {
      if (caps.supportedCompositeAlpha & bit) c.modes_alpha.push_back(depuis_vk(bit));
    }
  }
  return c;
}

void SurfaceVk::configurer(Appareil& appareil, const ConfigurationSurface& config) {
  auto* vk = dynamic_cast<AppareilVk*>(&appareil);
  if (vk == nullptr) return;
  auto noyau = vk->noyau();
  auto faute = [&](const std::string& texte) {
    noyau->erreurs.signaler({TypeErreur::validation, "Surface configuration: " + texte});
  };
  VkSurfaceCapabilitiesKHR caps;
  if (famille_presentation(noyau->physique, etat_->surface) != noyau->famille ||
      vkGetPhysicalDeviceSurfaceCapabilitiesKHR(noyau->physique, etat_->surface, &caps) != VK_SUCCESS) {
    return faute("the device's queue cannot present to this surface");
  }
  std::uint32_t n = 0;
  vkGetPhysicalDeviceSurfacePresentModesKHR(noyau->physique, etat_->surface, &n, nullptr);
  std::vector<VkPresentModeKHR> modes(n);
  vkGetPhysicalDeviceSurfacePresentModesKHR(noyau->physique, etat_->surface, &n, modes.data());
  auto adaptateur_caps = capacites_vk(noyau->physique);
  auto contient = [](const auto& liste, auto x) { return std::find(liste.begin(), liste.end(), x) != liste.end(); };
  if (!contient(adaptateur_caps.formats, config.format)) {
    return faute(fmt::format("format {} is not supported", nom_format(config.format)));
  }
  if (config.mode_alpha != ModeAlpha::automatique && !contient(adaptateur_caps.modes_alpha, config.mode_alpha)) {
    return faute("the alpha mode is not supported");
  }
  const bool mode_auto = config.mode_presentation == ModePresentation::auto_vsync ||
                         config.mode_presentation == ModePresentation::auto_sans_vsync;
  if (!mode_auto && !contient(adaptateur_caps.modes_presentation, config.mode_presentation)) {
    return faute("the present mode is not supported");
  }
  if (config.largeur == 0 || config.hauteur == 0 || config.largeur > noyau->limites.max_texture_dimension_2d ||
      config.hauteur > noyau->limites.max_texture_dimension_2d || config.largeur < caps.minImageExtent.width ||
      config.largeur > caps.maxImageExtent.width || config.hauteur < caps.minImageExtent.height ||
      config.hauteur > caps.maxImageExtent.height) {
    return faute(fmt::format("size {}×{} outside what the surface accepts ({}×{} to {}×{})", config.largeur,
                             config.hauteur, caps.minImageExtent.width, caps.minImageExtent.height,
                             caps.maxImageExtent.width, caps.maxImageExtent.height));
  }
  if ((config.usage & ~(usage_texture::attachement_rendu | usage_texture::copie_source)) != 0) {
    return faute("usages other than RENDER_ATTACHMENT and COPY_SRC");
  }
  VkCompositeAlphaFlagBitsKHR alpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
  switch (config.mode_alpha) {
    case ModeAlpha::premultiplie: alpha = VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR; break;
    case ModeAlpha::postmultiplie: alpha = VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR; break;
    case ModeAlpha::herite: alpha = VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR; break;
    case ModeAlpha::automatique:
      alpha = (caps.supportedCompositeAlpha & VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR) ? VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR
                                                                                : VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR;
      break;
    default: break;
  }
  std::uint32_t images = std::max(caps.minImageCount, config.latence_max + 1);
  if (caps.maxImageCount != 0) images = std::min(images, caps.maxImageCount);

  auto info = cree<VkSwapchainCreateInfoKHR>(VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR);
  info.surface = etat_->surface;
  info.minImageCount = images;
  info.imageFormat = vk::vers_vk(config.format);
  info.imageColorSpace = VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;
  info.imageExtent = {config.largeur, config.hauteur};
  info.imageArrayLayers = 1;
  info.imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT |
                    ((config.usage & usage_texture::copie_source) ? VK_IMAGE_USAGE_TRANSFER_SRC_BIT : 0);
  info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
  info.preTransform = caps.currentTransform;
  info.compositeAlpha = alpha;
  info.presentMode = vers_vk(config.mode_presentation, modes);
  info.clipped = VK_TRUE;
  info.oldSwapchain = chaine_ ? chaine_->chaine : VK_NULL_HANDLE;

  vk->file_vk().vider();
  auto chaine = std::make_shared<Chaine>();
  chaine->noyau = noyau;
  chaine->surface = etat_;
  chaine->appareil = std::static_pointer_cast<AppareilVk>(vk->shared_from_this());
  chaine->configuration = config;
  if (auto r = vkCreateSwapchainKHR(noyau->appareil, &info, nullptr, &chaine->chaine); r != VK_SUCCESS) {
    chaine->chaine = VK_NULL_HANDLE;
    chaine_.reset();
    signaler_resultat(*noyau, r, "vkCreateSwapchainKHR");
    return;
  }
  chaine_.reset();   // the old swapchain goes once the new one exists
  n = 0;
  vkGetSwapchainImagesKHR(noyau->appareil, chaine->chaine, &n, nullptr);
  std::vector<VkImage> vkimages(n);
  vkGetSwapchainImagesKHR(noyau->appareil, chaine->chaine, &n, vkimages.data());
  DescripteurTexture d;
  d.etiquette = "surface_texture";
  d.taille = {config.largeur, config.hauteur, 1};
  d.format = config.format;
  d.usage = config.usage;
  for (auto image : vkimages) {
    chaine->images.push_back(std::make_shared<TextureVk>(noyau, image, d));
    auto s = cree<VkSemaphoreCreateInfo>(VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO);
    VkSemaphore semaphore = VK_NULL_HANDLE;
    vkCreateSemaphore(noyau->appareil, &s, nullptr, &semaphore);
    chaine->semaphores.push_back(semaphore);
  }
  auto f = cree<VkFenceCreateInfo>(VK_STRUCTURE_TYPE_FENCE_CREATE_INFO);
  vkCreateFence(noyau->appareil, &f, nullptr, &chaine->barriere);
  chaine_ = std::move(chaine);
}

Acquisition SurfaceVk::acquerir() {
  Acquisition a;
  if (!chaine_ || chaine_->chaine == VK_NULL_HANDLE) {
    a.etat = EtatAcquisition::erreur_validation;
    return a;
  }
  if (chaine_->a_refaire) {
    // An image was given back unpresented: Vulkan cannot return it, so the
    // swapchain is made again with the same configuration.
    auto appareil = chaine_->appareil.lock();
    if (!appareil) {
      a.etat = EtatAcquisition::perdue;
      return a;
    }
    auto config = chaine_->configuration;
    configurer(*appareil, config);
    if (!chaine_) {
      a.etat = EtatAcquisition::perdue;
      return a;
    }
  }
  auto& n = *chaine_->noyau;
  std::uint32_t index = 0;
  VkResult r = vkAcquireNextImageKHR(n.appareil, chaine_->chaine, 1'000'000'000ull, VK_NULL_HANDLE,
                                     chaine_->barriere, &index);
  if (r == VK_SUCCESS || r == VK_SUBOPTIMAL_KHR) {
    vkWaitForFences(n.appareil, 1, &chaine_->barriere, VK_TRUE, UINT64_MAX);
    vkResetFences(n.appareil, 1, &chaine_->barriere);
    a.etat = r == VK_SUCCESS ? EtatAcquisition::acquise : EtatAcquisition::sous_optimale;
    a.texture = std::make_unique<TextureSurfaceVk>(chaine_, index);
    return a;
  }
  switch (r) {
    case VK_TIMEOUT:
    case VK_NOT_READY: a.etat = EtatAcquisition::delai_depasse; break;
    case VK_ERROR_OUT_OF_DATE_KHR: a.etat = EtatAcquisition::perimee; break;
    case VK_ERROR_DEVICE_LOST:
      signaler_resultat(n, r, "vkAcquireNextImageKHR");
      a.etat = EtatAcquisition::perdue;
      break;
    default: a.etat = EtatAcquisition::perdue; break;
  }
  return a;
}

TextureSurfaceVk::~TextureSurfaceVk() {
  if (!presentee_) chaine_->a_refaire = true;
}

std::shared_ptr<Texture> TextureSurfaceVk::texture() const { return chaine_->images[index_]; }

void TextureSurfaceVk::presenter() {
  if (presentee_) return;
  presentee_ = true;
  auto appareil = chaine_->appareil.lock();
  if (!appareil) return;
  auto& n = *chaine_->noyau;
  appareil->file_vk().vider();
  // Move the image to the present layout and signal its semaphore.
  VkCommandBuffer cb = n.nouvelles_commandes();
  if (cb == VK_NULL_HANDLE) return;
  auto& image = chaine_->images[index_];
  image->transition(cb, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR);
  vkEndCommandBuffer(cb);
  VkSemaphore semaphore = chaine_->semaphores[index_];
  n.soumettre({cb}, {image}, {}, std::span(&semaphore, 1));
  auto info = cree<VkPresentInfoKHR>(VK_STRUCTURE_TYPE_PRESENT_INFO_KHR);
  info.waitSemaphoreCount = 1;
  info.pWaitSemaphores = &semaphore;
  info.swapchainCount = 1;
  info.pSwapchains = &chaine_->chaine;
  info.pImageIndices = &index_;
  VkResult r = vkQueuePresentKHR(n.file, &info);
  if (r == VK_ERROR_DEVICE_LOST) signaler_resultat(n, r, "vkQueuePresentKHR");
}

}  // namespace orvath::cadriciel::gpu::vk
