#pragma once
// Internal to the Vulkan backend: surfaces, swapchains and adapters.

#include "cadriciel/gpu/vulkan/objets_vk.hpp"

namespace orvath::cadriciel::gpu::vk {

struct EtatSurface {
  std::shared_ptr<EtatInstance> instance;
  VkSurfaceKHR surface = VK_NULL_HANDLE;
  ~EtatSurface();
};

class AppareilVk;

// One swapchain and its images; textures handed out keep it alive.
struct Chaine {
  std::shared_ptr<Noyau> noyau;
  std::shared_ptr<EtatSurface> surface;
  std::weak_ptr<AppareilVk> appareil;
  ConfigurationSurface configuration;
  VkSwapchainKHR chaine = VK_NULL_HANDLE;
  std::vector<std::shared_ptr<TextureVk>> images;
  std::vector<VkSemaphore> semaphores;
  VkFence barriere = VK_NULL_HANDLE;
  bool a_refaire = false;
  ~Chaine();
};

class AdaptateurVk final : public Adaptateur {
 public:
  AdaptateurVk(std::shared_ptr<EtatInstance> instance, VkPhysicalDevice physique);
  const DescriptionAdaptateur& description() const override { return description_; }
  const Limites& limites() const override { return limites_; }
  Fonctionnalites fonctionnalites() const override { return fonctionnalites_; }
  std::uint32_t usages_format(FormatTexture format) const override;
  std::uint32_t echantillonnages(FormatTexture format) const override;
  std::expected<std::shared_ptr<Appareil>, ErreurGpu> demander_appareil(
      const DescripteurAppareil& descripteur) override;
  VkPhysicalDevice physique() const { return physique_; }
  // False for devices this backend cannot drive (no graphics queue, no
  // dynamic rendering, no swapchain).
  bool utilisable() const { return utilisable_; }

 private:
  std::shared_ptr<EtatInstance> instance_;
  VkPhysicalDevice physique_;
  DescriptionAdaptateur description_;
  Limites limites_;
  Fonctionnalites fonctionnalites_;
  std::uint32_t famille_ = 0;
  bool rendu_dynamique_extension_ = false;
  bool vulkan_13_ = false;
  bool utilisable_ = false;
};

class SurfaceVk final : public Surface {
 public:
  explicit SurfaceVk(std::shared_ptr<EtatSurface> etat);
  CapacitesSurface capacites(Adaptateur& adaptateur) override;
  void configurer(Appareil& appareil, const ConfigurationSurface& configuration) override;
  Acquisition acquerir() override;

 private:
  CapacitesSurface capacites_vk(VkPhysicalDevice physique);
  std::shared_ptr<EtatSurface> etat_;
  std::shared_ptr<Chaine> chaine_;
};

class TextureSurfaceVk final : public TextureSurface {
 public:
  TextureSurfaceVk(std::shared_ptr<Chaine> chaine, std::uint32_t index)
      : chaine_(std::move(chaine)), index_(index) {}
  ~TextureSurfaceVk() override;
  std::shared_ptr<Texture> texture() const override;
  void presenter() override;

 private:
  std::shared_ptr<Chaine> chaine_;
  std::uint32_t index_;
  bool presentee_ = false;
};

}  // namespace orvath::cadriciel::gpu::vk
