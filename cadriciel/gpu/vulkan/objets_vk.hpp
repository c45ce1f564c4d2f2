#pragma once
// Internal to the Vulkan backend: the classes behind the interfaces, and the
// state they share. Never included outside cadriciel/gpu/vulkan/.

#include <vulkan/vulkan.h>

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cadriciel/gpu/objets.hpp"
#include "cadriciel/gpu/suivi_erreurs.hpp"
#include "cadriciel/gpu/vulkan/instance_vulkan.hpp"

namespace orvath::cadriciel::gpu::vk {

// The VkInstance and its validation messenger; outlives every object made
// from it.
struct EtatInstance {
  VkInstance instance = VK_NULL_HANDLE;
  VkDebugUtilsMessengerEXT messager = VK_NULL_HANDLE;
  std::function<void(const std::string&)> sur_message;
  bool xcb = false;
  bool wayland = false;
  ~EtatInstance();
};

// A Vulkan structure zeroed, with its type set.
template <class T>
T cree(VkStructureType type) {
  T s{};
  s.sType = type;
  return s;
}

VkFormat vers_vk(FormatTexture format);
FormatTexture depuis_vk(VkFormat format);
// Reports a failed VkResult to the device: loss, memory or internal error.
struct Noyau;
void signaler_resultat(Noyau& noyau, VkResult resultat, const char* appel);

// A host-visible staging block.
struct Bloc {
  Noyau* noyau = nullptr;
  VkBuffer tampon = VK_NULL_HANDLE;
  VkDeviceMemory memoire = VK_NULL_HANDLE;
  std::uint8_t* donnees = nullptr;
  std::uint64_t taille = 0;
  ~Bloc();
};

// One queue submission still running on the GPU, and what it keeps alive.
struct Soumission {
  VkFence barriere = VK_NULL_HANDLE;
  std::vector<VkCommandBuffer> commandes;
  std::vector<std::shared_ptr<void>> references;
  std::vector<std::shared_ptr<Bloc>> blocs;
};

// The device-wide state shared by every object of one device; destroyed
// after all of them.
struct Noyau {
  std::shared_ptr<EtatInstance> instance;
  VkPhysicalDevice physique = VK_NULL_HANDLE;
  VkDevice appareil = VK_NULL_HANDLE;
  VkQueue file = VK_NULL_HANDLE;
  std::uint32_t famille = 0;
  VkPhysicalDeviceMemoryProperties memoire{};
  PFN_vkCmdBeginRenderingKHR commencer_rendu = nullptr;
  PFN_vkCmdEndRenderingKHR finir_rendu = nullptr;
  VkCommandPool reserve = VK_NULL_HANDLE;
  Limites limites;
  Fonctionnalites fonctionnalites;
  SuiviErreurs erreurs;

  // Work in flight, oldest first; guarded for the loss path only, all
  // recording happens on one thread.
  std::mutex verrou;
  std::deque<Soumission> en_cours;
  std::vector<std::shared_ptr<Bloc>> blocs_libres;

  ~Noyau();
  // Index of a memory type allowed by bits with the wanted properties;
  // UINT32_MAX when none.
  std::uint32_t type_memoire(std::uint32_t bits, VkMemoryPropertyFlags voulues) const;
  // Releases what finished submissions kept; with tout, waits for all.
  void recycler(bool tout);
  std::shared_ptr<Bloc> bloc(std::uint64_t taille);
  // Submits the command buffers with a fence and remembers what they use.
  void soumettre(std::vector<VkCommandBuffer> commandes, std::vector<std::shared_ptr<void>> refs,
                 std::vector<std::shared_ptr<Bloc>> blocs, std::span<const VkSemaphore> signaux = {});
  VkCommandBuffer nouvelles_commandes();
};

class TextureVk;

class TamponVk final : public Tampon {
 public:
  TamponVk(std::shared_ptr<Noyau> noyau, const DescripteurTampon& d);
  ~TamponVk() override;
  std::uint64_t taille() const override { return taille_; }
  std::uint32_t usage() const override { return usage_; }
  std::expected<std::vector<std::uint8_t>, ErreurGpu> lire(std::uint64_t decalage,
                                                           std::uint64_t taille) override;
  void detruire() override { detruit_ = true; }
  bool valide() const { return tampon_ != VK_NULL_HANDLE && !detruit_; }
  VkBuffer vk() const { return tampon_; }

 private:
  std::shared_ptr<Noyau> noyau_;
  std::uint64_t taille_;
  std::uint32_t usage_;
  VkBuffer tampon_ = VK_NULL_HANDLE;
  VkDeviceMemory memoire_ = VK_NULL_HANDLE;
  void* projection_ = nullptr;
  bool detruit_ = false;
};

class TextureVk final : public Texture {
 public:
  // Owns a new image.
  TextureVk(std::shared_ptr<Noyau> noyau, const DescripteurTexture& d);
  // Wraps an image owned by a swapchain.
  TextureVk(std::shared_ptr<Noyau> noyau, VkImage image, const DescripteurTexture& d);
  ~TextureVk() override;
  Etendue taille() const override { return d_.taille; }
  FormatTexture format() const override { return d_.format; }
  std::uint32_t usage() const override { return d_.usage; }
  std::uint32_t echantillons() const override { return d_.echantillons; }
  std::shared_ptr<VueTexture> creer_vue() override;
  void detruire() override { detruit_ = true; }
  bool valide() const { return image_ != VK_NULL_HANDLE && !detruit_; }
  VkImage vk() const { return image_; }
  // The layout the recorded commands leave the image in.
  VkImageLayout disposition = VK_IMAGE_LAYOUT_UNDEFINED;
  // Records a transition to a new layout (nothing when already there).
  void transition(VkCommandBuffer commandes, VkImageLayout nouvelle, bool jeter = false);
  const std::shared_ptr<Noyau>& noyau() const { return noyau_; }

 private:
  std::shared_ptr<Noyau> noyau_;
  DescripteurTexture d_;
  VkImage image_ = VK_NULL_HANDLE;
  VkDeviceMemory memoire_ = VK_NULL_HANDLE;
  bool possedee_ = true;
  bool detruit_ = false;
};

class VueVk final : public VueTexture {
 public:
  VueVk(std::shared_ptr<TextureVk> texture, VkImageView vue);
  ~VueVk() override;
  std::shared_ptr<Texture> texture() const override { return texture_; }
  const std::shared_ptr<TextureVk>& texture_vk() const { return texture_; }
  VkImageView vk() const { return vue_; }

 private:
  std::shared_ptr<TextureVk> texture_;
  VkImageView vue_;
};

class EchantillonneurVk final : public Echantillonneur {
 public:
  EchantillonneurVk(std::shared_ptr<Noyau> noyau, const DescripteurEchantillonneur& d);
  ~EchantillonneurVk() override;
  VkSampler vk() const { return echantillonneur_; }

 private:
  std::shared_ptr<Noyau> noyau_;
  VkSampler echantillonneur_ = VK_NULL_HANDLE;
};

class DispositionGroupeVk final : public DispositionGroupe {
 public:
  DispositionGroupeVk(std::shared_ptr<Noyau> noyau, const DescripteurDispositionGroupe& d);
  ~DispositionGroupeVk() override;
  const std::vector<EntreeDisposition>& entrees() const override { return entrees_; }
  VkDescriptorSetLayout vk() const { return disposition_; }

 private:
  std::shared_ptr<Noyau> noyau_;
  std::vector<EntreeDisposition> entrees_;
  VkDescriptorSetLayout disposition_ = VK_NULL_HANDLE;
};

class GroupeVk final : public GroupeLiaisons {
 public:
  GroupeVk(std::shared_ptr<Noyau> noyau, const DescripteurGroupe& d);
  ~GroupeVk() override;
  bool valide() const { return ensemble_ != VK_NULL_HANDLE; }
  VkDescriptorSet vk() const { return ensemble_; }
  const std::vector<std::shared_ptr<TextureVk>>& textures() const { return textures_; }
  const std::vector<std::shared_ptr<void>>& references() const { return references_; }
  const std::shared_ptr<DispositionGroupe>& disposition() const { return disposition_; }

 private:
  std::shared_ptr<Noyau> noyau_;
  std::shared_ptr<DispositionGroupe> disposition_;
  VkDescriptorPool reserve_ = VK_NULL_HANDLE;
  VkDescriptorSet ensemble_ = VK_NULL_HANDLE;
  std::vector<std::shared_ptr<TextureVk>> textures_;
  std::vector<std::shared_ptr<void>> references_;
};

class DispositionPipelineVk final : public DispositionPipeline {
 public:
  DispositionPipelineVk(std::shared_ptr<Noyau> noyau, const DescripteurDispositionPipeline& d);
  ~DispositionPipelineVk() override;
  VkPipelineLayout vk() const { return disposition_; }
  const std::vector<std::shared_ptr<DispositionGroupe>>& groupes() const { return groupes_; }

 private:
  std::shared_ptr<Noyau> noyau_;
  std::vector<std::shared_ptr<DispositionGroupe>> groupes_;
  VkPipelineLayout disposition_ = VK_NULL_HANDLE;
};

class ModuleVk final : public ModuleShader {
 public:
  ModuleVk(std::shared_ptr<Noyau> noyau, const DescripteurModuleShader& d);
  ~ModuleVk() override;
  VkShaderModule vk() const { return module_; }

 private:
  std::shared_ptr<Noyau> noyau_;
  VkShaderModule module_ = VK_NULL_HANDLE;
};

class PipelineVk final : public PipelineRendu {
 public:
  PipelineVk(std::shared_ptr<Noyau> noyau, const DescripteurPipelineRendu& d);
  ~PipelineVk() override;
  bool valide() const { return pipeline_ != VK_NULL_HANDLE; }
  VkPipeline vk() const { return pipeline_; }
  const std::shared_ptr<DispositionPipelineVk>& disposition() const { return disposition_; }
  FormatTexture format() const { return format_; }
  std::uint32_t echantillons() const { return echantillons_; }

 private:
  std::shared_ptr<Noyau> noyau_;
  std::shared_ptr<DispositionPipelineVk> disposition_;
  VkPipeline pipeline_ = VK_NULL_HANDLE;
  FormatTexture format_;
  std::uint32_t echantillons_;
};

class TamponCommandesVk final : public TamponCommandes {
 public:
  TamponCommandesVk(std::shared_ptr<Noyau> noyau, std::string etiquette, VkCommandBuffer commandes,
                    std::vector<std::shared_ptr<void>> references, bool valide);
  ~TamponCommandesVk() override;
  std::shared_ptr<Noyau> noyau;
  VkCommandBuffer commandes;
  std::vector<std::shared_ptr<void>> references;
  bool valide;
  bool soumis = false;
};

class EncodeurVk;

class PasseVk final : public PasseRendu {
 public:
  PasseVk(EncodeurVk& encodeur, const DescripteurPasseRendu& d);
  void definir_pipeline(const std::shared_ptr<PipelineRendu>& pipeline) override;
  void definir_groupe(std::uint32_t index, const std::shared_ptr<GroupeLiaisons>& groupe) override;
  void dessiner(std::uint32_t premier_sommet, std::uint32_t fin_sommets,
                std::uint32_t premiere_instance, std::uint32_t fin_instances) override;
  void terminer() override;

 private:
  struct Commande {
    std::shared_ptr<PipelineVk> pipeline;
    std::uint32_t index = 0;
    std::shared_ptr<GroupeVk> groupe;
    std::uint32_t sommets[2]{};
    std::uint32_t instances[2]{};
    enum { pipeline_, groupe_, dessin } type;
  };
  void erreur(const std::string& texte);
  EncodeurVk* encodeur_;
  DescripteurPasseRendu d_;
  std::vector<Commande> commandes_;
  std::shared_ptr<PipelineVk> pipeline_;
  std::vector<std::shared_ptr<GroupeVk>> groupes_;
  bool termine_ = false;
  bool valide_ = true;
};

class EncodeurVk final : public EncodeurCommandes {
 public:
  EncodeurVk(std::shared_ptr<Noyau> noyau, std::string etiquette);
  ~EncodeurVk() override;
  std::shared_ptr<PasseRendu> commencer_passe(const DescripteurPasseRendu& d) override;
  void copier_texture_vers_tampon(const std::shared_ptr<Texture>& texture,
                                  const std::shared_ptr<Tampon>& tampon,
                                  std::uint32_t octets_par_ligne) override;
  std::shared_ptr<TamponCommandes> terminer() override;

  void erreur(const std::string& texte);
  std::shared_ptr<Noyau> noyau_;
  VkCommandBuffer commandes_ = VK_NULL_HANDLE;
  std::vector<std::shared_ptr<void>> references_;
  bool passe_ouverte_ = false;
  bool valide_ = true;
  bool termine_ = false;
};

class FileVk final : public FileGpu {
 public:
  explicit FileVk(std::shared_ptr<Noyau> noyau);
  ~FileVk() override;
  void ecrire_tampon(const std::shared_ptr<Tampon>& tampon, std::uint64_t decalage,
                     std::span<const std::uint8_t> octets) override;
  void ecrire_texture(const std::shared_ptr<Texture>& texture, std::uint32_t x, std::uint32_t y,
                      std::uint32_t largeur, std::uint32_t hauteur,
                      std::span<const std::uint8_t> octets, std::uint32_t octets_par_ligne) override;
  void soumettre(std::span<const std::shared_ptr<TamponCommandes>> tampons) override;
  // Submits the staged writes alone (before a present or a wait).
  void vider();
  // Stages the clearing of a new texture to zero.
  void effacer(const std::shared_ptr<TextureVk>& texture);

 private:
  // Staging space for n bytes, aligned to 16; records its block.
  std::pair<Bloc*, std::uint64_t> place(std::uint64_t n);
  VkCommandBuffer prealables();
  std::shared_ptr<Noyau> noyau_;
  VkCommandBuffer prealables_ = VK_NULL_HANDLE;
  std::vector<std::shared_ptr<void>> references_;
  std::vector<std::shared_ptr<Bloc>> blocs_;
  std::uint64_t occupe_ = 0;   // bytes used in blocs_.back()
};

class AppareilVk final : public Appareil, public std::enable_shared_from_this<AppareilVk> {
 public:
  AppareilVk(std::shared_ptr<Noyau> noyau, std::string etiquette);
  ~AppareilVk() override;
  const Limites& limites() const override { return noyau_->limites; }
  Fonctionnalites fonctionnalites() const override { return noyau_->fonctionnalites; }
  std::shared_ptr<FileGpu> file() override { return file_; }
  std::shared_ptr<Tampon> creer_tampon(const DescripteurTampon& d) override;
  std::shared_ptr<Texture> creer_texture(const DescripteurTexture& d) override;
  std::shared_ptr<Echantillonneur> creer_echantillonneur(const DescripteurEchantillonneur& d) override;
  std::shared_ptr<DispositionGroupe> creer_disposition_groupe(
      const DescripteurDispositionGroupe& d) override;
  std::shared_ptr<GroupeLiaisons> creer_groupe(const DescripteurGroupe& d) override;
  std::shared_ptr<DispositionPipeline> creer_disposition_pipeline(
      const DescripteurDispositionPipeline& d) override;
  std::shared_ptr<ModuleShader> creer_module(const DescripteurModuleShader& d) override;
  std::shared_ptr<PipelineRendu> creer_pipeline(const DescripteurPipelineRendu& d) override;
  std::shared_ptr<EncodeurCommandes> creer_encodeur(const std::string& etiquette) override;
  void empiler_portee(TypeErreur filtre) override { noyau_->erreurs.empiler(filtre); }
  std::expected<std::optional<ErreurGpu>, ErreurGpu> depiler_portee() override {
    return noyau_->erreurs.depiler();
  }
  void sur_erreur_non_capturee(RappelErreur rappel) override {
    noyau_->erreurs.sur_non_capturee(std::move(rappel));
  }
  void sur_perte(RappelPerte rappel) override { noyau_->erreurs.sur_perte(std::move(rappel)); }
  std::expected<void, ErreurGpu> attendre() override;
  void detruire() override;
  const std::shared_ptr<Noyau>& noyau() const { return noyau_; }
  FileVk& file_vk() { return *file_; }

 private:
  std::shared_ptr<Noyau> noyau_;
  std::shared_ptr<FileVk> file_;
};

}  // namespace orvath::cadriciel::gpu::vk
