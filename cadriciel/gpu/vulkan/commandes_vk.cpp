// Command encoders, render passes, the queue and the device of the Vulkan
// backend.
//
// A render pass is recorded as a list first and written into the Vulkan
// command buffer when it ends: the textures its bind groups sample must be
// moved to the shader-read layout before rendering begins.

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "cadriciel/gpu/vulkan/objets_vk.hpp"

namespace orvath::cadriciel::gpu::vk {

// ---- render pass

PasseVk::PasseVk(EncodeurVk& encodeur, const DescripteurPasseRendu& d)
    : PasseRendu(d.etiquette), encodeur_(&encodeur), d_(d) {
  if (d.couleurs.size() != 1) {
    erreur(fmt::format("Render pass \"{}\": one colour attachment expected, {} given", d.etiquette,
                       d.couleurs.size()));
    return;
  }
  const auto& a = d.couleurs[0];
  auto vue = std::dynamic_pointer_cast<VueVk>(a.vue);
  auto resolution = std::dynamic_pointer_cast<VueVk>(a.resolution);
  if (!vue || vue->vk() == VK_NULL_HANDLE || !vue->texture_vk()->valide() ||
      (vue->texture_vk()->usage() & usage_texture::attachement_rendu) == 0) {
    erreur(fmt::format("Render pass \"{}\": the attachment is not a render attachment", d.etiquette));
    return;
  }
  if (a.resolution) {
    if (!resolution || resolution->vk() == VK_NULL_HANDLE || !resolution->texture_vk()->valide() ||
        vue->texture_vk()->echantillons() == 1 || resolution->texture_vk()->echantillons() != 1 ||
        resolution->texture_vk()->taille() != vue->texture_vk()->taille() ||
        resolution->texture_vk()->format() != vue->texture_vk()->format()) {
      erreur(fmt::format("Render pass \"{}\": the resolve target does not match the attachment",
                         d.etiquette));
      return;
    }
  }
}

void PasseVk::erreur(const std::string& texte) {
  valide_ = false;
  encodeur_->erreur(texte);
}

void PasseVk::definir_pipeline(const std::shared_ptr<PipelineRendu>& pipeline) {
  if (termine_) return erreur(fmt::format("Render pass \"{}\" already ended", etiquette()));
  auto vk = std::dynamic_pointer_cast<PipelineVk>(pipeline);
  if (!vk || !vk->valide()) return erreur(fmt::format("Render pass \"{}\": invalid pipeline", etiquette()));
  if (valide_) {
    auto texture = std::dynamic_pointer_cast<VueVk>(d_.couleurs[0].vue)->texture_vk();
    if (vk->format() != texture->format() || vk->echantillons() != texture->echantillons()) {
      return erreur(fmt::format(
          "Render pass \"{}\": pipeline \"{}\" targets {} with {} samples, the attachment is {} with {}",
          etiquette(), vk->etiquette(), nom_format(vk->format()), vk->echantillons(),
          nom_format(texture->format()), texture->echantillons()));
    }
  }
  pipeline_ = vk;
  Commande c{};
  c.type = Commande::pipeline_;
  c.pipeline = vk;
  commandes_.push_back(std::move(c));
}

void PasseVk::definir_groupe(std::uint32_t index, const std::shared_ptr<GroupeLiaisons>& groupe) {
  if (termine_) return erreur(fmt::format("Render pass \"{}\" already ended", etiquette()));
  auto vk = std::dynamic_pointer_cast<GroupeVk>(groupe);
  if (!vk || !vk->valide()) {
    return erreur(fmt::format("Render pass \"{}\": invalid bind group at index {}", etiquette(), index));
  }
  if (index >= 8) return erreur(fmt::format("Render pass \"{}\": bind group index {}", etiquette(), index));
  if (groupes_.size() <= index) groupes_.resize(index + 1);
  groupes_[index] = vk;
  Commande c{};
  c.type = Commande::groupe_;
  c.index = index;
  c.groupe = vk;
  commandes_.push_back(std::move(c));
}

void PasseVk::dessiner(std::uint32_t premier_sommet, std::uint32_t fin_sommets,
                       std::uint32_t premiere_instance, std::uint32_t fin_instances) {
  if (termine_) return erreur(fmt::format("Render pass \"{}\" already ended", etiquette()));
  if (!pipeline_) return erreur(fmt::format("Render pass \"{}\": draw without a pipeline", etiquette()));
  const auto& attendus = pipeline_->disposition()->groupes();
  for (std::size_t i = 0; i < attendus.size(); ++i) {
    if (i >= groupes_.size() || !groupes_[i]) {
      return erreur(fmt::format("Render pass \"{}\": draw with no bind group at index {}", etiquette(), i));
    }
    if (groupes_[i]->disposition() != attendus[i]) {
      return erreur(fmt::format("Render pass \"{}\": the bind group at index {} (\"{}\") does not use "
                                "the layout \"{}\" of pipeline \"{}\"",
                                etiquette(), i, groupes_[i]->etiquette(), attendus[i]->etiquette(),
                                pipeline_->etiquette()));
    }
  }
  if (fin_sommets < premier_sommet || fin_instances < premiere_instance) {
    return erreur(fmt::format("Render pass \"{}\": draw with an inverted range", etiquette()));
  }
  Commande c{};
  c.type = Commande::dessin;
  c.sommets[0] = premier_sommet;
  c.sommets[1] = fin_sommets;
  c.instances[0] = premiere_instance;
  c.instances[1] = fin_instances;
  commandes_.push_back(std::move(c));
}

void PasseVk::terminer() {
  if (termine_) return erreur(fmt::format("Render pass \"{}\" already ended", etiquette()));
  termine_ = true;
  encodeur_->passe_ouverte_ = false;
  if (!valide_ || !encodeur_->valide_) return;
  auto& n = *encodeur_->noyau_;
  VkCommandBuffer cb = encodeur_->commandes_;
  auto& refs = encodeur_->references_;
  const auto& a = d_.couleurs[0];
  auto vue = std::dynamic_pointer_cast<VueVk>(a.vue);
  auto resolution = std::dynamic_pointer_cast<VueVk>(a.resolution);

  // Sampled textures first, then the attachments.
  for (const auto& c : commandes_) {
    if (c.type != Commande::groupe_) continue;
    for (const auto& t : c.groupe->textures()) {
      if (t == vue->texture_vk() || (resolution && t == resolution->texture_vk())) {
        return erreur(fmt::format("Render pass \"{}\": texture \"{}\" is both sampled and rendered to",
                                  etiquette(), t->etiquette()));
      }
      t->transition(cb, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    }
  }
  const bool effacer = a.chargement == Chargement::effacer;
  vue->texture_vk()->transition(cb, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, effacer);
  if (resolution) resolution->texture_vk()->transition(cb, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, true);

  auto attachement = cree<VkRenderingAttachmentInfoKHR>(VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO_KHR);
  attachement.imageView = vue->vk();
  attachement.imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
  attachement.loadOp = effacer ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD;
  attachement.storeOp = a.stockage == Stockage::stocker ? VK_ATTACHMENT_STORE_OP_STORE
                                                        : VK_ATTACHMENT_STORE_OP_DONT_CARE;
  attachement.clearValue.color.float32[0] = static_cast<float>(a.effacement.r);
  attachement.clearValue.color.float32[1] = static_cast<float>(a.effacement.g);
  attachement.clearValue.color.float32[2] = static_cast<float>(a.effacement.b);
  attachement.clearValue.color.float32[3] = static_cast<float>(a.effacement.a);
  if (resolution) {
    attachement.resolveMode = VK_RESOLVE_MODE_AVERAGE_BIT;
    attachement.resolveImageView = resolution->vk();
    attachement.resolveImageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
  }
  const auto taille = vue->texture_vk()->taille();
  auto rendu = cree<VkRenderingInfoKHR>(VK_STRUCTURE_TYPE_RENDERING_INFO_KHR);
  rendu.renderArea = {{0, 0}, {taille.largeur, taille.hauteur}};
  rendu.layerCount = 1;
  rendu.colorAttachmentCount = 1;
  rendu.pColorAttachments = &attachement;
  n.commencer_rendu(cb, &rendu);
  // WGSL's device coordinates point y up: a viewport of negative height.
  VkViewport fenetre{0.0f, static_cast<float>(taille.hauteur), static_cast<float>(taille.largeur),
                     -static_cast<float>(taille.hauteur), 0.0f, 1.0f};
  vkCmdSetViewport(cb, 0, 1, &fenetre);
  VkRect2D ciseaux{{0, 0}, {taille.largeur, taille.hauteur}};
  vkCmdSetScissor(cb, 0, 1, &ciseaux);

  std::shared_ptr<PipelineVk> pipeline;
  std::vector<std::shared_ptr<GroupeVk>> groupes;
  std::vector<bool> lies;
  for (const auto& c : commandes_) {
    switch (c.type) {
      case Commande::pipeline_:
        pipeline = c.pipeline;
        vkCmdBindPipeline(cb, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline->vk());
        std::fill(lies.begin(), lies.end(), false);
        refs.push_back(pipeline);
        break;
      case Commande::groupe_:
        if (groupes.size() <= c.index) {
          groupes.resize(c.index + 1);
          lies.resize(c.index + 1, false);
        }
        groupes[c.index] = c.groupe;
        lies[c.index] = false;
        refs.push_back(c.groupe);
        break;
      case Commande::dessin: {
        const auto nb = pipeline->disposition()->groupes().size();
        for (std::size_t i = 0; i < nb; ++i) {
          if (lies[i]) continue;
          VkDescriptorSet ensemble = groupes[i]->vk();
          vkCmdBindDescriptorSets(cb, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline->disposition()->vk(),
                                  static_cast<std::uint32_t>(i), 1, &ensemble, 0, nullptr);
          lies[i] = true;
        }
        if (c.sommets[1] > c.sommets[0] && c.instances[1] > c.instances[0]) {
          vkCmdDraw(cb, c.sommets[1] - c.sommets[0], c.instances[1] - c.instances[0], c.sommets[0],
                    c.instances[0]);
        }
        break;
      }
    }
  }
  n.finir_rendu(cb);
  refs.push_back(vue);
  if (resolution) refs.push_back(resolution);
  commandes_.clear();
}

// ---- encoder

EncodeurVk::EncodeurVk(std::shared_ptr<Noyau> noyau, std::string etiquette)
    : EncodeurCommandes(std::move(etiquette)), noyau_(std::move(noyau)) {
  commandes_ = noyau_->nouvelles_commandes();
  valide_ = commandes_ != VK_NULL_HANDLE;
}

EncodeurVk::~EncodeurVk() {
  if (commandes_ != VK_NULL_HANDLE) {
    vkEndCommandBuffer(commandes_);
    vkFreeCommandBuffers(noyau_->appareil, noyau_->reserve, 1, &commandes_);
  }
}

void EncodeurVk::erreur(const std::string& texte) {
  valide_ = false;
  noyau_->erreurs.signaler({TypeErreur::validation, texte});
}

std::shared_ptr<PasseRendu> EncodeurVk::commencer_passe(const DescripteurPasseRendu& d) {
  if (termine_ || passe_ouverte_) {
    erreur(fmt::format("Command encoder \"{}\": a pass begins while {}", etiquette(),
                       termine_ ? "the encoder is finished" : "another pass is open"));
  }
  passe_ouverte_ = true;
  return std::make_shared<PasseVk>(*this, d);
}

void EncodeurVk::copier_texture_vers_tampon(const std::shared_ptr<Texture>& texture,
                                            const std::shared_ptr<Tampon>& tampon,
                                            std::uint32_t octets_par_ligne) {
  auto t = std::dynamic_pointer_cast<TextureVk>(texture);
  auto b = std::dynamic_pointer_cast<TamponVk>(tampon);
  if (termine_ || passe_ouverte_) return erreur("copy recorded while a pass is open or after the end");
  if (!t || !t->valide() || !b || !b->valide()) return erreur("copy between invalid objects");
  const auto texel = octets_par_texel(t->format());
  const auto taille = t->taille();
  if ((t->usage() & usage_texture::copie_source) == 0 || (b->usage() & usage_tampon::copie_destination) == 0 ||
      texel == 0 || octets_par_ligne % 256 != 0 || octets_par_ligne < taille.largeur * texel ||
      std::uint64_t{octets_par_ligne} * taille.hauteur > b->taille() || t->echantillons() != 1) {
    return erreur(fmt::format("copy of texture \"{}\" into buffer \"{}\" breaks a copy rule",
                              t->etiquette(), b->etiquette()));
  }
  t->transition(commandes_, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
  VkBufferImageCopy copie{};
  copie.bufferRowLength = octets_par_ligne / texel;
  copie.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
  copie.imageExtent = {taille.largeur, taille.hauteur, 1};
  vkCmdCopyImageToBuffer(commandes_, t->vk(), VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, b->vk(), 1, &copie);
  references_.push_back(t);
  references_.push_back(b);
}

std::shared_ptr<TamponCommandes> EncodeurVk::terminer() {
  if (passe_ouverte_) erreur(fmt::format("Command encoder \"{}\" finished with a pass open", etiquette()));
  if (termine_) erreur(fmt::format("Command encoder \"{}\" finished twice", etiquette()));
  termine_ = true;
  VkCommandBuffer cb = commandes_;
  commandes_ = VK_NULL_HANDLE;
  if (cb != VK_NULL_HANDLE) {
    auto barriere = cree<VkMemoryBarrier>(VK_STRUCTURE_TYPE_MEMORY_BARRIER);
    barriere.srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
    barriere.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
    vkCmdPipelineBarrier(cb, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 1,
                         &barriere, 0, nullptr, 0, nullptr);
    vkEndCommandBuffer(cb);
  }
  return std::make_shared<TamponCommandesVk>(noyau_, etiquette(), cb, std::move(references_), valide_);
}

TamponCommandesVk::TamponCommandesVk(std::shared_ptr<Noyau> n, std::string etiquette, VkCommandBuffer c,
                                     std::vector<std::shared_ptr<void>> r, bool v)
    : TamponCommandes(std::move(etiquette)), noyau(std::move(n)), commandes(c), references(std::move(r)),
      valide(v) {}

TamponCommandesVk::~TamponCommandesVk() {
  if (!soumis && commandes != VK_NULL_HANDLE) vkFreeCommandBuffers(noyau->appareil, noyau->reserve, 1, &commandes);
}

// ---- queue

FileVk::FileVk(std::shared_ptr<Noyau> noyau) : FileGpu("file"), noyau_(std::move(noyau)) {}

FileVk::~FileVk() {
  vider();
  noyau_->recycler(true);
}

VkCommandBuffer FileVk::prealables() {
  if (prealables_ == VK_NULL_HANDLE) prealables_ = noyau_->nouvelles_commandes();
  return prealables_;
}

std::pair<Bloc*, std::uint64_t> FileVk::place(std::uint64_t n) {
  occupe_ = (occupe_ + 15) & ~std::uint64_t{15};
  if (blocs_.empty() || occupe_ + n > blocs_.back()->taille) {
    auto b = noyau_->bloc(n);
    if (!b) return {nullptr, 0};
    blocs_.push_back(std::move(b));
    occupe_ = 0;
  }
  auto decalage = occupe_;
  occupe_ += n;
  return {blocs_.back().get(), decalage};
}

void FileVk::ecrire_tampon(const std::shared_ptr<Tampon>& tampon, std::uint64_t decalage,
                           std::span<const std::uint8_t> octets) {
  auto b = std::dynamic_pointer_cast<TamponVk>(tampon);
  auto& n = *noyau_;
  if (!b || !b->valide()) {
    return n.erreurs.signaler({TypeErreur::validation, "write into an invalid or destroyed buffer"});
  }
  if ((b->usage() & usage_tampon::copie_destination) == 0 || decalage % 4 != 0 || octets.size() % 4 != 0 ||
      decalage > b->taille() || octets.size() > b->taille() - decalage) {
    return n.erreurs.signaler(
        {TypeErreur::validation,
         fmt::format("write of {} bytes at {} into buffer \"{}\" of {} bytes breaks a write rule",
                     octets.size(), decalage, b->etiquette(), b->taille())});
  }
  if (octets.empty()) return;
  auto [bloc, ou] = place(octets.size());
  if (bloc == nullptr) return;
  std::memcpy(bloc->donnees + ou, octets.data(), octets.size());
  VkBufferCopy copie{ou, decalage, octets.size()};
  vkCmdCopyBuffer(prealables(), bloc->tampon, b->vk(), 1, &copie);
  references_.push_back(b);
}

void FileVk::ecrire_texture(const std::shared_ptr<Texture>& texture, std::uint32_t x, std::uint32_t y,
                            std::uint32_t largeur, std::uint32_t hauteur,
                            std::span<const std::uint8_t> octets, std::uint32_t octets_par_ligne) {
  auto t = std::dynamic_pointer_cast<TextureVk>(texture);
  auto& n = *noyau_;
  if (!t || !t->valide()) {
    return n.erreurs.signaler({TypeErreur::validation, "write into an invalid or destroyed texture"});
  }
  const auto texel = octets_par_texel(t->format());
  const auto taille = t->taille();
  if ((t->usage() & usage_texture::copie_destination) == 0 || texel == 0 || x > taille.largeur ||
      largeur > taille.largeur - x || y > taille.hauteur || hauteur > taille.hauteur - y ||
      octets_par_ligne < largeur * texel || octets_par_ligne % texel != 0 ||
      (hauteur > 0 && octets.size() < std::uint64_t{octets_par_ligne} * (hauteur - 1) + largeur * texel)) {
    return n.erreurs.signaler(
        {TypeErreur::validation, fmt::format("write into texture \"{}\" breaks a write rule", t->etiquette())});
  }
  if (largeur == 0 || hauteur == 0) return;
  const std::uint64_t utile = std::uint64_t{octets_par_ligne} * (hauteur - 1) + largeur * texel;
  auto [bloc, ou] = place(utile);
  if (bloc == nullptr) return;
  std::memcpy(bloc->donnees + ou, octets.data(), utile);
  VkCommandBuffer cb = prealables();
  t->transition(cb, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
  VkBufferImageCopy copie{};
  copie.bufferOffset = ou;
  copie.bufferRowLength = octets_par_ligne / texel;
  copie.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
  copie.imageOffset = {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), 0};
  copie.imageExtent = {largeur, hauteur, 1};
  vkCmdCopyBufferToImage(cb, bloc->tampon, t->vk(), VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &copie);
  references_.push_back(t);
}

void FileVk::effacer(const std::shared_ptr<TextureVk>& texture) {
  VkCommandBuffer cb = prealables();
  if (cb == VK_NULL_HANDLE) return;
  texture->transition(cb, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, true);
  const VkClearColorValue zero{};
  const VkImageSubresourceRange tout{VK_IMAGE_ASPECT_COLOR_BIT, 0, VK_REMAINING_MIP_LEVELS, 0,
                                     VK_REMAINING_ARRAY_LAYERS};
  vkCmdClearColorImage(cb, texture->vk(), VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &zero, 1, &tout);
  references_.push_back(texture);
}

void FileVk::soumettre(std::span<const std::shared_ptr<TamponCommandes>> tampons) {
  std::vector<VkCommandBuffer> commandes;
  std::vector<std::shared_ptr<void>> refs;
  std::vector<std::shared_ptr<TamponCommandesVk>> vks;
  for (const auto& t : tampons) {
    auto vk = std::dynamic_pointer_cast<TamponCommandesVk>(t);
    if (!vk || !vk->valide || vk->soumis || vk->commandes == VK_NULL_HANDLE) {
      noyau_->erreurs.signaler({TypeErreur::validation,
                                fmt::format("Command buffer \"{}\" is invalid or already submitted",
                                            t ? t->etiquette() : std::string{})});
      return;
    }
    vks.push_back(vk);
  }
  if (prealables_ != VK_NULL_HANDLE) {
    auto barriere = cree<VkMemoryBarrier>(VK_STRUCTURE_TYPE_MEMORY_BARRIER);
    barriere.srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
    barriere.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
    vkCmdPipelineBarrier(prealables_, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT,
                         0, 1, &barriere, 0, nullptr, 0, nullptr);
    vkEndCommandBuffer(prealables_);
    commandes.push_back(prealables_);
    prealables_ = VK_NULL_HANDLE;
    refs = std::move(references_);
    references_.clear();
  }
  for (auto& vk : vks) {
    commandes.push_back(vk->commandes);
    vk->soumis = true;
    for (auto& r : vk->references) refs.push_back(std::move(r));
    vk->references.clear();
  }
  auto blocs = std::move(blocs_);
  blocs_.clear();
  occupe_ = 0;
  if (commandes.empty()) return;
  noyau_->soumettre(std::move(commandes), std::move(refs), std::move(blocs));
}

void FileVk::vider() { soumettre({}); }

// ---- device

AppareilVk::AppareilVk(std::shared_ptr<Noyau> noyau, std::string etiquette)
    : Appareil(std::move(etiquette)), noyau_(std::move(noyau)), file_(std::make_shared<FileVk>(noyau_)) {}

AppareilVk::~AppareilVk() {
  file_->vider();
  noyau_->recycler(true);
}

std::shared_ptr<Tampon> AppareilVk::creer_tampon(const DescripteurTampon& d) {
  return std::make_shared<TamponVk>(noyau_, d);
}
std::shared_ptr<Texture> AppareilVk::creer_texture(const DescripteurTexture& d) {
  auto texture = std::make_shared<TextureVk>(noyau_, d);
  if (texture->valide()) file_->effacer(texture);
  return texture;
}
std::shared_ptr<Echantillonneur> AppareilVk::creer_echantillonneur(const DescripteurEchantillonneur& d) {
  return std::make_shared<EchantillonneurVk>(noyau_, d);
}
std::shared_ptr<DispositionGroupe> AppareilVk::creer_disposition_groupe(
    const DescripteurDispositionGroupe& d) {
  return std::make_shared<DispositionGroupeVk>(noyau_, d);
}
std::shared_ptr<GroupeLiaisons> AppareilVk::creer_groupe(const DescripteurGroupe& d) {
  return std::make_shared<GroupeVk>(noyau_, d);
}
std::shared_ptr<DispositionPipeline> AppareilVk::creer_disposition_pipeline(
    const DescripteurDispositionPipeline& d) {
  return std::make_shared<DispositionPipelineVk>(noyau_, d);
}
std::shared_ptr<ModuleShader> AppareilVk::creer_module(const DescripteurModuleShader& d) {
  return std::make_shared<ModuleVk>(noyau_, d);
}
std::shared_ptr<PipelineRendu> AppareilVk::creer_pipeline(const DescripteurPipelineRendu& d) {
  return std::make_shared<PipelineVk>(noyau_, d);
}
std::shared_ptr<EncodeurCommandes> AppareilVk::creer_encodeur(const std::string& etiquette) {
  return std::make_shared<EncodeurVk>(noyau_, etiquette);
}

std::expected<void, ErreurGpu> AppareilVk::attendre() {
  file_->vider();
  noyau_->recycler(true);
  if (noyau_->erreurs.perdu()) {
    return std::unexpected(ErreurGpu{TypeErreur::interne, "le périphérique GPU est perdu"});
  }
  return {};
}

void AppareilVk::detruire() {
  attendre();
  noyau_->erreurs.perdre(RaisonPerte::detruit, "Device dropped.");
}

}  // namespace orvath::cadriciel::gpu::vk
