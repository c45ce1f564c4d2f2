// Buffers, textures, views, samplers, layouts, bind groups, shader modules
// and render pipelines of the Vulkan backend.

#include <fmt/format.h>

#include <cstring>

#include "cadriciel/gpu/vulkan/objets_vk.hpp"

namespace orvath::cadriciel::gpu::vk {

namespace {

void valider(Noyau& noyau, const std::string& texte) {
  noyau.erreurs.signaler({TypeErreur::validation, texte});
}

bool allouer(Noyau& noyau, VkMemoryRequirements besoins, VkMemoryPropertyFlags voulues,
             VkMemoryPropertyFlags repli, VkDeviceMemory& memoire) {
  std::uint32_t type = noyau.type_memoire(besoins.memoryTypeBits, voulues);
  if (type == UINT32_MAX) type = noyau.type_memoire(besoins.memoryTypeBits, repli);
  if (type == UINT32_MAX) {
    noyau.erreurs.signaler({TypeErreur::memoire, "Out of Memory"});
    return false;
  }
  auto info = cree<VkMemoryAllocateInfo>(VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO);
  info.allocationSize = besoins.size;
  info.memoryTypeIndex = type;
  if (auto r = vkAllocateMemory(noyau.appareil, &info, nullptr, &memoire); r != VK_SUCCESS) {
    signaler_resultat(noyau, r, "vkAllocateMemory");
    memoire = VK_NULL_HANDLE;
    return false;
  }
  return true;
}

VkShaderStageFlags etapes(std::uint32_t visibilite) {
  VkShaderStageFlags f = 0;
  if (visibilite & visibilite::sommets) f |= VK_SHADER_STAGE_VERTEX_BIT;
  if (visibilite & visibilite::fragments) f |= VK_SHADER_STAGE_FRAGMENT_BIT;
  return f;
}

VkDescriptorType type_descripteur(TypeLiaison type) {
  switch (type) {
    case TypeLiaison::uniforme: return VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
    case TypeLiaison::stockage_lecture: return VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
    case TypeLiaison::texture_flottante_filtrable: return VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
    case TypeLiaison::echantillonneur_filtrant: return VK_DESCRIPTOR_TYPE_SAMPLER;
  }
  return VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
}

VkFilter filtre(Filtre f) { return f == Filtre::lineaire ? VK_FILTER_LINEAR : VK_FILTER_NEAREST; }

VkSamplerAddressMode adressage(Adressage a) {
  switch (a) {
    case Adressage::bord: return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    case Adressage::repetition: return VK_SAMPLER_ADDRESS_MODE_REPEAT;
    case Adressage::miroir: return VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT;
  }
  return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
}

VkBlendFactor facteur(FacteurMelange f) {
  switch (f) {
    case FacteurMelange::zero: return VK_BLEND_FACTOR_ZERO;
    case FacteurMelange::un: return VK_BLEND_FACTOR_ONE;
    case FacteurMelange::source: return VK_BLEND_FACTOR_SRC_COLOR;
    case FacteurMelange::un_moins_source: return VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR;
    case FacteurMelange::alpha_source: return VK_BLEND_FACTOR_SRC_ALPHA;
    case FacteurMelange::un_moins_alpha_source: return VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    case FacteurMelange::destination: return VK_BLEND_FACTOR_DST_COLOR;
    case FacteurMelange::un_moins_destination: return VK_BLEND_FACTOR_ONE_MINUS_DST_COLOR;
    case FacteurMelange::alpha_destination: return VK_BLEND_FACTOR_DST_ALPHA;
    case FacteurMelange::un_moins_alpha_destination: return VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA;
    case FacteurMelange::source1: return VK_BLEND_FACTOR_SRC1_COLOR;
    case FacteurMelange::un_moins_source1: return VK_BLEND_FACTOR_ONE_MINUS_SRC1_COLOR;
    case FacteurMelange::alpha_source1: return VK_BLEND_FACTOR_SRC1_ALPHA;
    case FacteurMelange::un_moins_alpha_source1: return VK_BLEND_FACTOR_ONE_MINUS_SRC1_ALPHA;
  }
  return VK_BLEND_FACTOR_ONE;
}

bool double_source(FacteurMelange f) {
  return f == FacteurMelange::source1 || f == FacteurMelange::un_moins_source1 ||
         f == FacteurMelange::alpha_source1 || f == FacteurMelange::un_moins_alpha_source1;
}

VkBlendOp operation(OperationMelange o) {
  switch (o) {
    case OperationMelange::addition: return VK_BLEND_OP_ADD;
    case OperationMelange::soustraction: return VK_BLEND_OP_SUBTRACT;
    case OperationMelange::soustraction_inverse: return VK_BLEND_OP_REVERSE_SUBTRACT;
    case OperationMelange::min: return VK_BLEND_OP_MIN;
    case OperationMelange::max: return VK_BLEND_OP_MAX;
  }
  return VK_BLEND_OP_ADD;
}

}  // namespace

// ---- buffers

TamponVk::TamponVk(std::shared_ptr<Noyau> noyau, const DescripteurTampon& d)
    : Tampon(d.etiquette), noyau_(std::move(noyau)), taille_(d.taille), usage_(d.usage) {
  auto& n = *noyau_;
  if (d.taille > n.limites.max_buffer_size) {
    valider(n, fmt::format("Buffer \"{}\": size {} exceeds the device's maximum buffer size {}",
                           d.etiquette, d.taille, n.limites.max_buffer_size));
    return;
  }
  const bool lecture = (d.usage & usage_tampon::lecture) != 0;
  if (lecture && (d.usage & ~(usage_tampon::lecture | usage_tampon::copie_destination)) != 0) {
    valider(n, fmt::format("Buffer \"{}\": MAP_READ combines only with COPY_DST", d.etiquette));
    return;
  }
  auto info = cree<VkBufferCreateInfo>(VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO);
  info.size = std::max<std::uint64_t>((d.taille + 3) & ~std::uint64_t{3}, 4);
  info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  if (d.usage & usage_tampon::copie_source) info.usage |= VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
  if (d.usage & usage_tampon::copie_destination) info.usage |= VK_BUFFER_USAGE_TRANSFER_DST_BIT;
  if (d.usage & usage_tampon::index) info.usage |= VK_BUFFER_USAGE_INDEX_BUFFER_BIT;
  if (d.usage & usage_tampon::sommets) info.usage |= VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
  if (d.usage & usage_tampon::uniforme) info.usage |= VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT;
  if (d.usage & usage_tampon::stockage) info.usage |= VK_BUFFER_USAGE_STORAGE_BUFFER_BIT;
  if (info.usage == 0) info.usage = VK_BUFFER_USAGE_TRANSFER_DST_BIT;
  if (auto r = vkCreateBuffer(n.appareil, &info, nullptr, &tampon_); r != VK_SUCCESS) {
    signaler_resultat(n, r, "vkCreateBuffer");
    tampon_ = VK_NULL_HANDLE;
    return;
  }
  VkMemoryRequirements besoins;
  vkGetBufferMemoryRequirements(n.appareil, tampon_, &besoins);
  const VkMemoryPropertyFlags visible =
      VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
  bool ok = lecture ? allouer(n, besoins, visible | VK_MEMORY_PROPERTY_HOST_CACHED_BIT, visible, memoire_)
                    : allouer(n, besoins, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, 0, memoire_);
  if (!ok) {
    vkDestroyBuffer(n.appareil, tampon_, nullptr);
    tampon_ = VK_NULL_HANDLE;
    return;
  }
  vkBindBufferMemory(n.appareil, tampon_, memoire_, 0);
  if (lecture) vkMapMemory(n.appareil, memoire_, 0, VK_WHOLE_SIZE, 0, &projection_);
}

TamponVk::~TamponVk() {
  if (tampon_ != VK_NULL_HANDLE) vkDestroyBuffer(noyau_->appareil, tampon_, nullptr);
  if (memoire_ != VK_NULL_HANDLE) vkFreeMemory(noyau_->appareil, memoire_, nullptr);
}

std::expected<std::vector<std::uint8_t>, ErreurGpu> TamponVk::lire(std::uint64_t decalage,
                                                                   std::uint64_t taille) {
  if (!valide() || projection_ == nullptr) {
    return std::unexpected(ErreurGpu{TypeErreur::validation,
                                     fmt::format("Buffer \"{}\" cannot be read back", etiquette())});
  }
  if (decalage > taille_ || taille > taille_ - decalage) {
    return std::unexpected(ErreurGpu{
        TypeErreur::validation,
        fmt::format("Buffer \"{}\": range [{}, {}) outside its {} bytes", etiquette(), decalage,
                    decalage + taille, taille_)});
  }
  noyau_->recycler(true);
  if (noyau_->erreurs.perdu()) {
    return std::unexpected(ErreurGpu{TypeErreur::interne, "le périphérique GPU est perdu"});
  }
  auto* debut = static_cast<const std::uint8_t*>(projection_) + decalage;
  auto plage = cree<VkMappedMemoryRange>(VK_STRUCTURE_TYPE_MAPPED_MEMORY_RANGE);
  plage.memory = memoire_;
  plage.size = VK_WHOLE_SIZE;
  vkInvalidateMappedMemoryRanges(noyau_->appareil, 1, &plage);
  return std::vector<std::uint8_t>(debut, debut + taille);
}

// ---- textures

namespace {

VkImageUsageFlags usages_image(std::uint32_t usage) {
  VkImageUsageFlags f = 0;
  if (usage & usage_texture::copie_source) f |= VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
  if (usage & usage_texture::copie_destination) f |= VK_IMAGE_USAGE_TRANSFER_DST_BIT;
  if (usage & usage_texture::liaison_texture) f |= VK_IMAGE_USAGE_SAMPLED_BIT;
  if (usage & usage_texture::liaison_stockage) f |= VK_IMAGE_USAGE_STORAGE_BIT;
  if (usage & usage_texture::attachement_rendu) f |= VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
  return f;
}

}  // namespace

TextureVk::TextureVk(std::shared_ptr<Noyau> noyau, const DescripteurTexture& d)
    : Texture(d.etiquette), noyau_(std::move(noyau)), d_(d) {
  auto& n = *noyau_;
  const auto max = n.limites.max_texture_dimension_2d;
  if (d.taille.largeur == 0 || d.taille.hauteur == 0 || d.taille.largeur > max ||
      d.taille.hauteur > max) {
    valider(n, fmt::format("Texture \"{}\": size {}×{} outside 1 … {}", d.etiquette, d.taille.largeur,
                           d.taille.hauteur, max));
    return;
  }
  if (d.usage == 0 || vers_vk(d.format) == VK_FORMAT_UNDEFINED) {
    valider(n, fmt::format("Texture \"{}\": no usage or no format", d.etiquette));
    return;
  }
  if (d.echantillons != 1 && d.echantillons != 2 && d.echantillons != 4 && d.echantillons != 8) {
    valider(n, fmt::format("Texture \"{}\": {} samples", d.etiquette, d.echantillons));
    return;
  }
  auto info = cree<VkImageCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO);
  info.imageType = VK_IMAGE_TYPE_2D;
  info.format = vers_vk(d.format);
  info.extent = {d.taille.largeur, d.taille.hauteur, 1};
  info.mipLevels = d.niveaux_mip;
  info.arrayLayers = d.taille.couches;
  info.samples = static_cast<VkSampleCountFlagBits>(d.echantillons);
  info.tiling = VK_IMAGE_TILING_OPTIMAL;
  // Transfer destination always: a new texture is cleared to zero, as
  // WebGPU promises, before anything reads it.
  info.usage = usages_image(d.usage) | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
  info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
  if (auto r = vkCreateImage(n.appareil, &info, nullptr, &image_); r != VK_SUCCESS) {
    signaler_resultat(n, r, "vkCreateImage");
    image_ = VK_NULL_HANDLE;
    return;
  }
  VkMemoryRequirements besoins;
  vkGetImageMemoryRequirements(n.appareil, image_, &besoins);
  if (!allouer(n, besoins, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, 0, memoire_)) {
    vkDestroyImage(n.appareil, image_, nullptr);
    image_ = VK_NULL_HANDLE;
    return;
  }
  vkBindImageMemory(n.appareil, image_, memoire_, 0);
}

TextureVk::TextureVk(std::shared_ptr<Noyau> noyau, VkImage image, const DescripteurTexture& d)
    : Texture(d.etiquette), noyau_(std::move(noyau)), d_(d), image_(image), possedee_(false) {}

TextureVk::~TextureVk() {
  if (!possedee_) return;
  if (image_ != VK_NULL_HANDLE) vkDestroyImage(noyau_->appareil, image_, nullptr);
  if (memoire_ != VK_NULL_HANDLE) vkFreeMemory(noyau_->appareil, memoire_, nullptr);
}

void TextureVk::transition(VkCommandBuffer commandes, VkImageLayout nouvelle, bool jeter) {
  if (disposition == nouvelle && !jeter) return;
  auto barriere = cree<VkImageMemoryBarrier>(VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER);
  barriere.srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
  barriere.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
  barriere.oldLayout = jeter ? VK_IMAGE_LAYOUT_UNDEFINED : disposition;
  barriere.newLayout = nouvelle;
  barriere.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barriere.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barriere.image = image_;
  barriere.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, VK_REMAINING_MIP_LEVELS, 0,
                               VK_REMAINING_ARRAY_LAYERS};
  vkCmdPipelineBarrier(commandes, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT,
                       0, 0, nullptr, 0, nullptr, 1, &barriere);
  disposition = nouvelle;
}

std::shared_ptr<VueTexture> TextureVk::creer_vue() {
  auto moi = std::static_pointer_cast<TextureVk>(shared_from_this());
  if (!valide()) {
    valider(*noyau_, fmt::format("Texture \"{}\" is invalid or destroyed", etiquette()));
    return std::make_shared<VueVk>(moi, VK_NULL_HANDLE);
  }
  auto info = cree<VkImageViewCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO);
  info.image = image_;
  info.viewType = VK_IMAGE_VIEW_TYPE_2D;
  info.format = vers_vk(d_.format);
  info.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
  VkImageView vue = VK_NULL_HANDLE;
  if (auto r = vkCreateImageView(noyau_->appareil, &info, nullptr, &vue); r != VK_SUCCESS) {
    signaler_resultat(*noyau_, r, "vkCreateImageView");
    vue = VK_NULL_HANDLE;
  }
  return std::make_shared<VueVk>(moi, vue);
}

VueVk::VueVk(std::shared_ptr<TextureVk> texture, VkImageView vue)
    : VueTexture(texture->etiquette()), texture_(std::move(texture)), vue_(vue) {}

VueVk::~VueVk() {
  if (vue_ != VK_NULL_HANDLE) vkDestroyImageView(texture_->noyau()->appareil, vue_, nullptr);
}

// ---- samplers

EchantillonneurVk::EchantillonneurVk(std::shared_ptr<Noyau> noyau, const DescripteurEchantillonneur& d)
    : Echantillonneur(d.etiquette), noyau_(std::move(noyau)) {
  auto info = cree<VkSamplerCreateInfo>(VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO);
  info.magFilter = filtre(d.grossissement);
  info.minFilter = filtre(d.reduction);
  info.mipmapMode = d.filtre_mip == Filtre::lineaire ? VK_SAMPLER_MIPMAP_MODE_LINEAR
                                                     : VK_SAMPLER_MIPMAP_MODE_NEAREST;
  info.addressModeU = adressage(d.adressage_u);
  info.addressModeV = adressage(d.adressage_v);
  info.addressModeW = adressage(d.adressage_w);
  info.minLod = d.lod_min;
  info.maxLod = d.lod_max;
  info.anisotropyEnable = d.anisotropie > 1 ? VK_TRUE : VK_FALSE;
  info.maxAnisotropy = static_cast<float>(d.anisotropie);
  if (auto r = vkCreateSampler(noyau_->appareil, &info, nullptr, &echantillonneur_); r != VK_SUCCESS) {
    signaler_resultat(*noyau_, r, "vkCreateSampler");
    echantillonneur_ = VK_NULL_HANDLE;
  }
}

EchantillonneurVk::~EchantillonneurVk() {
  if (echantillonneur_ != VK_NULL_HANDLE) vkDestroySampler(noyau_->appareil, echantillonneur_, nullptr);
}

// ---- layouts and bind groups

DispositionGroupeVk::DispositionGroupeVk(std::shared_ptr<Noyau> noyau,
                                         const DescripteurDispositionGroupe& d)
    : DispositionGroupe(d.etiquette), noyau_(std::move(noyau)), entrees_(d.entrees) {
  std::vector<VkDescriptorSetLayoutBinding> liaisons;
  for (const auto& e : d.entrees) {
    VkDescriptorSetLayoutBinding l{};
    l.binding = e.liaison;
    l.descriptorType = type_descripteur(e.type);
    l.descriptorCount = 1;
    l.stageFlags = etapes(e.visibilite);
    liaisons.push_back(l);
  }
  auto info = cree<VkDescriptorSetLayoutCreateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO);
  info.bindingCount = static_cast<std::uint32_t>(liaisons.size());
  info.pBindings = liaisons.data();
  if (auto r = vkCreateDescriptorSetLayout(noyau_->appareil, &info, nullptr, &disposition_);
      r != VK_SUCCESS) {
    signaler_resultat(*noyau_, r, "vkCreateDescriptorSetLayout");
    disposition_ = VK_NULL_HANDLE;
  }
}

DispositionGroupeVk::~DispositionGroupeVk() {
  if (disposition_ != VK_NULL_HANDLE)
    vkDestroyDescriptorSetLayout(noyau_->appareil, disposition_, nullptr);
}

GroupeVk::GroupeVk(std::shared_ptr<Noyau> noyau, const DescripteurGroupe& d)
    : GroupeLiaisons(d.etiquette), noyau_(std::move(noyau)), disposition_(d.disposition) {
  auto& n = *noyau_;
  auto disposition = std::dynamic_pointer_cast<DispositionGroupeVk>(d.disposition);
  if (!disposition || disposition->vk() == VK_NULL_HANDLE) {
    valider(n, fmt::format("Bind group \"{}\": invalid layout", d.etiquette));
    return;
  }
  const auto& attendues = disposition->entrees();
  if (attendues.size() != d.entrees.size()) {
    valider(n, fmt::format("Bind group \"{}\": {} entries for a layout of {}", d.etiquette,
                           d.entrees.size(), attendues.size()));
    return;
  }
  std::vector<VkDescriptorBufferInfo> tampons(d.entrees.size());
  std::vector<VkDescriptorImageInfo> images(d.entrees.size());
  std::vector<VkWriteDescriptorSet> ecritures;
  std::vector<VkDescriptorPoolSize> tailles;
  for (std::size_t i = 0; i < d.entrees.size(); ++i) {
    const auto& e = d.entrees[i];
    const EntreeDisposition* a = nullptr;
    for (const auto& x : attendues) {
      if (x.liaison == e.liaison) a = &x;
    }
    if (a == nullptr) {
      valider(n, fmt::format("Bind group \"{}\": binding {} is not in the layout", d.etiquette, e.liaison));
      return;
    }
    auto w = cree<VkWriteDescriptorSet>(VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET);
    w.dstBinding = e.liaison;
    w.descriptorCount = 1;
    w.descriptorType = type_descripteur(a->type);
    tailles.push_back({w.descriptorType, 1});
    if (a->type == TypeLiaison::uniforme || a->type == TypeLiaison::stockage_lecture) {
      auto tampon = std::dynamic_pointer_cast<TamponVk>(e.tampon);
      if (!tampon || !tampon->valide()) {
        valider(n, fmt::format("Bind group \"{}\": binding {} needs a valid buffer", d.etiquette, e.liaison));
        return;
      }
      const bool uniforme = a->type == TypeLiaison::uniforme;
      const std::uint32_t usage_voulu = uniforme ? usage_tampon::uniforme : usage_tampon::stockage;
      const std::uint64_t taille = e.taille == 0 ? tampon->taille() - std::min(e.decalage, tampon->taille())
                                                 : e.taille;
      const std::uint64_t alignement = uniforme ? n.limites.min_uniform_buffer_offset_alignment
                                                : n.limites.min_storage_buffer_offset_alignment;
      const std::uint64_t maximum = uniforme ? n.limites.max_uniform_buffer_binding_size
                                             : n.limites.max_storage_buffer_binding_size;
      std::string faute;
      if ((tampon->usage() & usage_voulu) == 0) faute = "the buffer lacks the usage";
      else if (e.decalage > tampon->taille() || taille > tampon->taille() - e.decalage)
        faute = fmt::format("range [{}, {}) outside the buffer's {} bytes", e.decalage,
                            e.decalage + taille, tampon->taille());
      else if (alignement != 0 && e.decalage % alignement != 0)
        faute = fmt::format("offset {} not a multiple of {}", e.decalage, alignement);
      else if (taille < a->taille_min || taille == 0)
        faute = fmt::format("size {} below the minimum binding size {}", taille, a->taille_min);
      else if (taille > maximum)
        faute = fmt::format("size {} above the maximum binding size {}", taille, maximum);
      if (!faute.empty()) {
        valider(n, fmt::format("Bind group \"{}\": binding {}: {}", d.etiquette, e.liaison, faute));
        return;
      }
      tampons[i] = {tampon->vk(), e.decalage, taille};
      w.pBufferInfo = &tampons[i];
      references_.push_back(tampon);
    } else if (a->type == TypeLiaison::texture_flottante_filtrable) {
      auto vue = std::dynamic_pointer_cast<VueVk>(e.vue);
      if (!vue || vue->vk() == VK_NULL_HANDLE || !vue->texture_vk()->valide() ||
          (vue->texture_vk()->usage() & usage_texture::liaison_texture) == 0 ||
          vue->texture_vk()->echantillons() != 1) {
        valider(n, fmt::format("Bind group \"{}\": binding {} needs a sampleable texture view",
                               d.etiquette, e.liaison));
        return;
      }
      images[i] = {VK_NULL_HANDLE, vue->vk(), VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
      w.pImageInfo = &images[i];
      references_.push_back(vue);
      textures_.push_back(vue->texture_vk());
    } else {
      auto echantillonneur = std::dynamic_pointer_cast<EchantillonneurVk>(e.echantillonneur);
      if (!echantillonneur || echantillonneur->vk() == VK_NULL_HANDLE) {
        valider(n, fmt::format("Bind group \"{}\": binding {} needs a sampler", d.etiquette, e.liaison));
        return;
      }
      images[i] = {echantillonneur->vk(), VK_NULL_HANDLE, VK_IMAGE_LAYOUT_UNDEFINED};
      w.pImageInfo = &images[i];
      references_.push_back(echantillonneur);
    }
    ecritures.push_back(w);
  }
  auto info_reserve = cree<VkDescriptorPoolCreateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO);
  info_reserve.maxSets = 1;
  info_reserve.poolSizeCount = static_cast<std::uint32_t>(tailles.size());
  info_reserve.pPoolSizes = tailles.data();
  if (tailles.empty()) {
    static const VkDescriptorPoolSize un{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1};
    info_reserve.poolSizeCount = 1;
    info_reserve.pPoolSizes = &un;
  }
  if (auto r = vkCreateDescriptorPool(n.appareil, &info_reserve, nullptr, &reserve_); r != VK_SUCCESS) {
    signaler_resultat(n, r, "vkCreateDescriptorPool");
    reserve_ = VK_NULL_HANDLE;
    return;
  }
  auto info = cree<VkDescriptorSetAllocateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO);
  info.descriptorPool = reserve_;
  info.descriptorSetCount = 1;
  VkDescriptorSetLayout l = disposition->vk();
  info.pSetLayouts = &l;
  if (auto r = vkAllocateDescriptorSets(n.appareil, &info, &ensemble_); r != VK_SUCCESS) {
    signaler_resultat(n, r, "vkAllocateDescriptorSets");
    ensemble_ = VK_NULL_HANDLE;
    return;
  }
  for (auto& w : ecritures) w.dstSet = ensemble_;
  vkUpdateDescriptorSets(n.appareil, static_cast<std::uint32_t>(ecritures.size()), ecritures.data(), 0,
                         nullptr);
  references_.push_back(d.disposition);
}

GroupeVk::~GroupeVk() {
  if (reserve_ != VK_NULL_HANDLE) vkDestroyDescriptorPool(noyau_->appareil, reserve_, nullptr);
}

DispositionPipelineVk::DispositionPipelineVk(std::shared_ptr<Noyau> noyau,
                                             const DescripteurDispositionPipeline& d)
    : DispositionPipeline(d.etiquette), noyau_(std::move(noyau)), groupes_(d.groupes) {
  std::vector<VkDescriptorSetLayout> dispositions;
  for (const auto& g : d.groupes) {
    auto vk = std::dynamic_pointer_cast<DispositionGroupeVk>(g);
    if (!vk || vk->vk() == VK_NULL_HANDLE) {
      valider(*noyau_, fmt::format("Pipeline layout \"{}\": invalid bind group layout", d.etiquette));
      return;
    }
    dispositions.push_back(vk->vk());
  }
  if (d.groupes.size() > noyau_->limites.max_bind_groups) {
    valider(*noyau_, fmt::format("Pipeline layout \"{}\": {} bind groups, above the maximum {}",
                                 d.etiquette, d.groupes.size(), noyau_->limites.max_bind_groups));
    return;
  }
  auto info = cree<VkPipelineLayoutCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO);
  info.setLayoutCount = static_cast<std::uint32_t>(dispositions.size());
  info.pSetLayouts = dispositions.data();
  if (auto r = vkCreatePipelineLayout(noyau_->appareil, &info, nullptr, &disposition_); r != VK_SUCCESS) {
    signaler_resultat(*noyau_, r, "vkCreatePipelineLayout");
    disposition_ = VK_NULL_HANDLE;
  }
}

DispositionPipelineVk::~DispositionPipelineVk() {
  if (disposition_ != VK_NULL_HANDLE) vkDestroyPipelineLayout(noyau_->appareil, disposition_, nullptr);
}

// ---- shaders and pipelines

ModuleVk::ModuleVk(std::shared_ptr<Noyau> noyau, const DescripteurModuleShader& d)
    : ModuleShader(d.etiquette), noyau_(std::move(noyau)) {
  if (d.spirv.size() < 5 || d.spirv[0] != 0x07230203u) {
    valider(*noyau_, fmt::format("Shader module \"{}\": not SPIR-V", d.etiquette));
    return;
  }
  auto info = cree<VkShaderModuleCreateInfo>(VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO);
  info.codeSize = d.spirv.size_bytes();
  info.pCode = d.spirv.data();
  if (auto r = vkCreateShaderModule(noyau_->appareil, &info, nullptr, &module_); r != VK_SUCCESS) {
    signaler_resultat(*noyau_, r, "vkCreateShaderModule");
    module_ = VK_NULL_HANDLE;
  }
}

ModuleVk::~ModuleVk() {
  if (module_ != VK_NULL_HANDLE) vkDestroyShaderModule(noyau_->appareil, module_, nullptr);
}

PipelineVk::PipelineVk(std::shared_ptr<Noyau> noyau, const DescripteurPipelineRendu& d)
    : PipelineRendu(d.etiquette),
      noyau_(std::move(noyau)),
      disposition_(std::dynamic_pointer_cast<DispositionPipelineVk>(d.disposition)),
      format_(d.format_cible),
      echantillons_(d.echantillons) {
  auto& n = *noyau_;
  auto module = std::dynamic_pointer_cast<ModuleVk>(d.module);
  if (!disposition_ || disposition_->vk() == VK_NULL_HANDLE || !module || module->vk() == VK_NULL_HANDLE) {
    valider(n, fmt::format("Render pipeline \"{}\": invalid layout or shader module", d.etiquette));
    return;
  }
  if (d.melange && (double_source(d.melange->couleur.source) || double_source(d.melange->couleur.destination) ||
                    double_source(d.melange->alpha.source) || double_source(d.melange->alpha.destination)) &&
      !n.fonctionnalites.contient(Fonctionnalite::melange_double_source)) {
    valider(n, fmt::format("Render pipeline \"{}\": dual-source blending needs the device feature "
                           "DUAL_SOURCE_BLENDING",
                           d.etiquette));
    return;
  }
  if (d.echantillons != 1 && d.echantillons != 2 && d.echantillons != 4 && d.echantillons != 8) {
    valider(n, fmt::format("Render pipeline \"{}\": {} samples", d.etiquette, d.echantillons));
    return;
  }
  VkPipelineShaderStageCreateInfo etapes[2] = {
      cree<VkPipelineShaderStageCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO),
      cree<VkPipelineShaderStageCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO)};
  etapes[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
  etapes[0].module = module->vk();
  etapes[0].pName = d.entree_sommets.c_str();
  etapes[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
  etapes[1].module = module->vk();
  etapes[1].pName = d.entree_fragments.c_str();
  auto sommets = cree<VkPipelineVertexInputStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO);
  auto assemblage = cree<VkPipelineInputAssemblyStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO);
  assemblage.topology = d.topologie == Topologie::bande_triangles ? VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP
                                                                   : VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
  auto fenetre = cree<VkPipelineViewportStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO);
  fenetre.viewportCount = 1;
  fenetre.scissorCount = 1;
  auto trame = cree<VkPipelineRasterizationStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO);
  trame.polygonMode = VK_POLYGON_MODE_FILL;
  trame.cullMode = VK_CULL_MODE_NONE;
  trame.frontFace = VK_FRONT_FACE_COUNTER_CLOCKWISE;
  trame.lineWidth = 1.0f;
  auto multi = cree<VkPipelineMultisampleStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO);
  multi.rasterizationSamples = static_cast<VkSampleCountFlagBits>(d.echantillons);
  VkPipelineColorBlendAttachmentState cible{};
  cible.colorWriteMask = d.masque;
  if (d.melange) {
    cible.blendEnable = VK_TRUE;
    cible.srcColorBlendFactor = facteur(d.melange->couleur.source);
    cible.dstColorBlendFactor = facteur(d.melange->couleur.destination);
    cible.colorBlendOp = operation(d.melange->couleur.operation);
    cible.srcAlphaBlendFactor = facteur(d.melange->alpha.source);
    cible.dstAlphaBlendFactor = facteur(d.melange->alpha.destination);
    cible.alphaBlendOp = operation(d.melange->alpha.operation);
  }
  auto melange = cree<VkPipelineColorBlendStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO);
  melange.attachmentCount = 1;
  melange.pAttachments = &cible;
  VkDynamicState dynamiques[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
  auto dynamique = cree<VkPipelineDynamicStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO);
  dynamique.dynamicStateCount = 2;
  dynamique.pDynamicStates = dynamiques;
  VkFormat format = vers_vk(d.format_cible);
  auto rendu = cree<VkPipelineRenderingCreateInfoKHR>(VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO_KHR);
  rendu.colorAttachmentCount = 1;
  rendu.pColorAttachmentFormats = &format;
  auto info = cree<VkGraphicsPipelineCreateInfo>(VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO);
  info.pNext = &rendu;
  info.stageCount = 2;
  info.pStages = etapes;
  info.pVertexInputState = &sommets;
  info.pInputAssemblyState = &assemblage;
  info.pViewportState = &fenetre;
  info.pRasterizationState = &trame;
  info.pMultisampleState = &multi;
  info.pColorBlendState = &melange;
  info.pDynamicState = &dynamique;
  info.layout = disposition_->vk();
  if (auto r = vkCreateGraphicsPipelines(n.appareil, VK_NULL_HANDLE, 1, &info, nullptr, &pipeline_);
      r != VK_SUCCESS) {
    signaler_resultat(n, r, "vkCreateGraphicsPipelines");
    pipeline_ = VK_NULL_HANDLE;
  }
}

PipelineVk::~PipelineVk() {
  if (pipeline_ != VK_NULL_HANDLE) vkDestroyPipeline(noyau_->appareil, pipeline_, nullptr);
}

}  // namespace orvath::cadriciel::gpu::vk
