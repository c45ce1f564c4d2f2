#include "kit/correctifs/rendu_gpu/gpu_renderer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <thread>

#include "cadriciel/gpu/vulkan/instance_vulkan.hpp"
#include "kit/correctifs/rendu_gpu/journal_rendu.hpp"
#include "kit/correctifs/rendu_gpu/peripherique_gpu.hpp"

namespace orvath::kit::rendu_gpu {

namespace {

std::uint64_t arrondir(std::uint64_t valeur, std::uint64_t alignement) {
  alignement = std::max<std::uint64_t>(alignement, 1);
  return (valeur + alignement - 1) / alignement * alignement;
}

template <class T>
std::span<const std::uint8_t> octets(const std::vector<T>& v) {
  return {reinterpret_cast<const std::uint8_t*>(v.data()), v.size() * sizeof(T)};
}

template <class T>
std::span<const std::uint8_t> octets_de(const T& valeur) {
  return {reinterpret_cast<const std::uint8_t*>(&valeur), sizeof(T)};
}

struct GlobalParams {
  float viewport_size[2];
  std::uint32_t premultiplied_alpha;
  std::uint32_t pad;
};
static_assert(sizeof(GlobalParams) == 16);

struct GammaParams {
  float gamma_ratios[4];
  float grayscale_enhanced_contrast;
  float subpixel_enhanced_contrast;
  std::uint32_t is_bgr;
  std::uint32_t pad;
};
static_assert(sizeof(GammaParams) == 32);

Bounds intersection(const Bounds& a, const Bounds& b) {
  const float x0 = std::max(a.x, b.x);
  const float y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width);
  const float y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
}

Bounds reunion(const Bounds& a, const Bounds& b) {
  const float x0 = std::min(a.x, b.x);
  const float y0 = std::min(a.y, b.y);
  const float x1 = std::max(a.x + a.width, b.x + b.width);
  const float y1 = std::max(a.y + a.height, b.y + b.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

std::shared_ptr<gpu::GroupeLiaisons> groupe_instances(gpu::Appareil& device, const BindGroupLayouts& layouts,
                                                      const char* etiquette, const BatchPlacement& p) {
  return device.creer_groupe({etiquette, layouts.instances, {{0, p.buffer, p.offset, p.size, {}, {}}}});
}

}  // namespace

std::string size_text(std::uint32_t width, std::uint32_t height) {
  return fmt::format("Size {{ {} px (device) × {} px (device) }}", width, height);
}

void invalidate_intermediate_textures(GpuResources& r) {
  r.path_intermediate_texture.reset();
  r.path_intermediate_view.reset();
  r.path_msaa_texture.reset();
  r.path_msaa_view.reset();
}

std::unique_ptr<GpuResources> create_gpu_resources(const GpuContext& context, std::shared_ptr<gpu::Surface> surface,
                                                   gpu::FormatTexture format, gpu::ModeAlpha alpha_mode,
                                                   std::shared_ptr<SpriteAtlas> atlas) {
  auto& device = *context.device;
  const auto& description = context.adapter->description();
  const std::uint32_t max_dimension = device.limites().max_texture_dimension_2d;
  const auto echantillonnages = context.adapter->echantillonnages(format);
  const std::uint32_t path_sample_count = (echantillonnages & 4) ? 4 : (echantillonnages & 2) ? 2 : 1;
  const auto texte = read_text_settings();

  auto r = std::make_unique<GpuResources>();
  r->device = context.device;
  r->queue = context.queue;
  r->surface = std::move(surface);
  r->layouts = create_bind_group_layouts(device);
  r->pipelines = build_pipelines(device, r->layouts, format, alpha_mode,
                                 path_sample_count, context.dual_source_blending);
  gpu::DescripteurEchantillonneur e;
  e.etiquette = "atlas_sampler";
  e.grossissement = e.reduction = gpu::Filtre::lineaire;
  e.filtre_mip = gpu::Filtre::plus_proche;
  e.lod_min = 0.0f;
  e.lod_max = 32.0f;
  r->atlas_sampler = device.creer_echantillonneur(e);
  const std::uint64_t a = device.limites().min_uniform_buffer_offset_alignment;
  r->path_globals_offset = arrondir(16, a);
  r->gamma_offset = arrondir(r->path_globals_offset + 16, a);
  r->globals_buffer = device.creer_tampon({"globals_buffer", r->gamma_offset + 32,
                                           gpu::usage_tampon::uniforme | gpu::usage_tampon::copie_destination});
  r->instances = std::make_unique<InstanceStore>(device);
  r->globals_bind_group = device.creer_groupe(
      {"globals_bind_group", r->layouts.globals,
       {{0, r->globals_buffer, 0, 16, {}, {}}, {1, r->globals_buffer, r->gamma_offset, 32, {}, {}}}});
  r->path_globals_bind_group = device.creer_groupe(
      {"path_globals_bind_group", r->layouts.globals,
       {{0, r->globals_buffer, r->path_globals_offset, 16, {}, {}},
        {1, r->globals_buffer, r->gamma_offset, 32, {}, {}}}});
  r->adapter_description = {description.nom, description.pilote, description.info_pilote, description.type};
  r->atlas = atlas;
  r->surface_format = format;
  r->color_atlas_format = context.color_atlas_format;
  r->gamma_ratios = texte.gamma_ratios;
  r->path_sample_count = path_sample_count;
  r->grayscale_enhanced_contrast = texte.grayscale_enhanced_contrast;
  r->subpixel_enhanced_contrast = texte.subpixel_enhanced_contrast;
  r->max_texture_dimension = max_dimension;
  r->dual_source_blending = context.dual_source_blending;
  return r;
}

std::expected<std::unique_ptr<GpuRenderer>, ErreurRendu> GpuRenderer::create(
    GpuContextCell context_cell, const std::shared_ptr<GpuContext>& context, std::shared_ptr<gpu::Surface> surface,
    const SurfaceRequest& request, bool surface_already_configured, std::optional<CompositorGpuHint> compositor_gpu,
    std::shared_ptr<SpriteAtlas> atlas) {
  auto& device = *context->device;
  const auto& description = context->adapter->description();
  auto choix = choose_surface_configuration(*surface, *context->adapter, description, device.limites(), request);
  if (!choix) return std::unexpected(choix.error());
  if (!surface_already_configured) surface->configurer(device, choix->configuration);
  const std::uint32_t max_dimension = device.limites().max_texture_dimension_2d;
  auto r = create_gpu_resources(*context, std::move(surface), choix->configuration.format,
                                choix->configuration.mode_alpha, atlas);

  std::unique_ptr<GpuRenderer> renderer(new GpuRenderer());
  renderer->configuration_ = choix->configuration;
  renderer->resources_ = std::move(r);
  renderer->state_ = ResourcesState::active;
  renderer->atlas_ = std::move(atlas);
  renderer->health_ = context->health;
  renderer->context_cell_ = std::move(context_cell);
  renderer->compositor_gpu_ = compositor_gpu;
  renderer->transparent_alpha_mode_ = choix->transparent_alpha_mode;
  renderer->opaque_alpha_mode_ = choix->opaque_alpha_mode;
  renderer->max_texture_dimension_ = max_dimension;
  return renderer;
}

std::optional<GpuDescription> GpuRenderer::gpu_description() const {
  if (!resources_) return std::nullopt;
  const auto& d = resources_->adapter_description;
  return GpuDescription{d.name, d.driver, d.driver_info, d.device_type == gpu::TypeAppareil::processeur};
}

void GpuRenderer::draw(const Scene& scene) {
  if (state_ != ResourcesState::active || !resources_) return;
  std::optional<std::string> erreur = std::exchange(pending_error_, std::nullopt);
  if (!erreur) {
    std::lock_guard garde(health_->lock);
    if (health_->error_count != last_seen_error_count_) {
      last_seen_error_count_ = health_->error_count;
      erreur = health_->last_error.value_or(std::string{});
    }
  }
  if (!erreur) {
    consecutive_failures_ = 0;
  } else {
    consecutive_failures_ += 1;
    journal().error("GPU error during frame (failure {} of 10): {}", consecutive_failures_, *erreur);
    if (consecutive_failures_ == 6) {
      invalidate_intermediate_textures(*resources_);
      if (atlas_) {
        auto device = resources_->device;
        // Clearing: every tile, texture and pending upload goes; same device.
        atlas_->reset_for_device(std::make_shared<PeripheriqueGpu>(device, resources_->queue),
                                 format_d_atlas(resources_->color_atlas_format), resources_->max_texture_dimension);
      }
      resources_->atlas_texture_bind_groups.clear();
      needs_another_frame_ = true;
      consecutive_failures_ = 0;
      return;
    }
  }
  auto& surface = *resources_->surface;
  auto acquisition = surface.acquerir();
  switch (acquisition.etat) {
    case gpu::EtatAcquisition::acquise:
      break;
    case gpu::EtatAcquisition::sous_optimale:
      acquisition.texture.reset();
      surface.configurer(*resources_->device, configuration_);
      return;
    case gpu::EtatAcquisition::delai_depasse:
    case gpu::EtatAcquisition::occultee:
      return;
    case gpu::EtatAcquisition::perimee:
    case gpu::EtatAcquisition::perdue:
      surface.configurer(*resources_->device, configuration_);
      return;
    case gpu::EtatAcquisition::erreur_validation:
      pending_error_ = "Surface texture validation error";
      return;
  }
  auto vue = acquisition.texture->texture()->creer_vue();
  auto resultat = render_scene(*resources_, scene, vue, configuration_.largeur, configuration_.hauteur,
                               configuration_.mode_alpha == gpu::ModeAlpha::premultiplie);
  if (resultat) {
    acquisition.texture->presenter();
  } else {
    journal().error("{}", resultat.error().chaine());
    acquisition.texture.reset();
  }
}

std::expected<void, ErreurRendu> render_scene(GpuResources& r, const Scene& scene,
                                              const std::shared_ptr<gpu::VueTexture>& target, std::uint32_t w,
                                              std::uint32_t h, bool premultiplied) {
  if (w < 1 || h < 1) return std::unexpected(ErreurRendu{"invalid render target size: " + size_text(w, h), {}});
  if (w > r.max_texture_dimension || h > r.max_texture_dimension) {
    return std::unexpected(ErreurRendu{fmt::format("render target size {} exceeds maximum texture dimension {}",
                                                   size_text(w, h), r.max_texture_dimension),
                                       {}});
  }
  auto& device = *r.device;
  auto& queue = *r.queue;
  if (r.atlas) r.atlas->flush_uploads();

  if (!r.path_intermediate_texture || r.path_intermediate_texture->taille() != gpu::Etendue{w, h, 1}) {
    invalidate_intermediate_textures(r);
    r.path_intermediate_texture = device.creer_texture(
        {"path_intermediate", {w, h, 1}, 1, 1, r.surface_format,
         gpu::usage_texture::attachement_rendu | gpu::usage_texture::liaison_texture});
    r.path_intermediate_view = r.path_intermediate_texture->creer_vue();
    if (r.path_sample_count > 1) {
      r.path_msaa_texture = device.creer_texture({"path_msaa", {w, h, 1}, 1, r.path_sample_count, r.surface_format,
                                                  gpu::usage_texture::attachement_rendu});
      r.path_msaa_view = r.path_msaa_texture->creer_vue();
    }
  }

  const GlobalParams globales{{float(w), float(h)}, premultiplied ? 1u : 0u, 0};
  const GlobalParams globales_chemins{{float(w), float(h)}, 0, 0};
  GammaParams gamma{};
  std::copy(r.gamma_ratios.begin(), r.gamma_ratios.end(), gamma.gamma_ratios);
  gamma.grayscale_enhanced_contrast = r.grayscale_enhanced_contrast;
  gamma.subpixel_enhanced_contrast = r.subpixel_enhanced_contrast;
  queue.ecrire_tampon(r.globals_buffer, 0, octets_de(globales));
  queue.ecrire_tampon(r.globals_buffer, r.path_globals_offset, octets_de(globales_chemins));
  queue.ecrire_tampon(r.globals_buffer, r.gamma_offset, octets_de(gamma));

  auto& store = *r.instances;
  store.begin_frame();
  struct Lot {
    std::span<const std::uint8_t> octets;
    std::size_t nombre;
    std::uint32_t taille;
    const char* etiquette;
  };
  const Lot lots[] = {
      {octets(scene.quads), scene.quads.size(), 160, "quads_bind_group"},
      {octets(scene.shadows), scene.shadows.size(), 112, "shadows_bind_group"},
      {octets(scene.underlines), scene.underlines.size(), 64, "underlines_bind_group"},
      {octets(scene.monochrome_sprites), scene.monochrome_sprites.size(), 112, "monochrome_sprites_bind_group"},
      {octets(scene.subpixel_sprites), scene.subpixel_sprites.size(), 112, "subpixel_sprites_bind_group"},
      {octets(scene.polychrome_sprites), scene.polychrome_sprites.size(), 112, "polychrome_sprites_bind_group"},
  };
  std::shared_ptr<gpu::GroupeLiaisons> groupes[6];
  for (int i = 0; i < 6; ++i) {
    auto p = store.place_batch(device, queue, lots[i].octets, lots[i].nombre, lots[i].taille, true);
    if (!p) {
      const auto contexte = fmt::format(
          "scene too large: {} paths, {} shadows, {} quads, {} underlines, {} monochrome sprites, {} subpixel "
          "sprites, {} polychrome sprites",
          scene.paths.size(), scene.shadows.size(), scene.quads.size(), scene.underlines.size(),
          scene.monochrome_sprites.size(), scene.subpixel_sprites.size(), scene.polychrome_sprites.size());
      queue.soumettre({});
      return std::unexpected(p.error().avec_contexte(contexte));
    }
    groupes[i] = groupe_instances(device, r.layouts, lots[i].etiquette, *p);
  }
  auto& groupe_quads = groupes[0];
  auto& groupe_ombres = groupes[1];
  auto& groupe_soulignements = groupes[2];

  // Atlas textures of this frame's sprite batches.
  std::set<std::pair<std::uint32_t, std::uint32_t>> utilisees;
  for (const auto& b : scene.batches) {
    if (b.kind == PrimitiveKind::monochrome_sprites || b.kind == PrimitiveKind::subpixel_sprites ||
        b.kind == PrimitiveKind::polychrome_sprites) {
      utilisees.insert({b.texture_id.index, b.texture_id.kind});
    }
  }
  std::erase_if(r.atlas_texture_bind_groups, [&](const auto& e) { return !utilisees.contains(e.first); });
  for (const auto& cle : utilisees) {
    std::optional<TextureDeSprite> texture;
    if (r.atlas) texture = r.atlas->texture_of({cle.first, static_cast<TextureKind>(cle.second)});
    if (!texture || !texture->poignees.vue) {
      r.atlas_texture_bind_groups.erase(cle);
      continue;
    }
    auto it = r.atlas_texture_bind_groups.find(cle);
    if (it != r.atlas_texture_bind_groups.end() && it->second.identity == texture->serial) continue;
    auto vue = std::static_pointer_cast<gpu::VueTexture>(texture->poignees.vue);
    r.atlas_texture_bind_groups[cle] = {
        texture->serial, device.creer_groupe({"atlas_texture_bind_group", r.layouts.texture,
                                              {{0, {}, 0, 0, vue, {}}, {1, {}, 0, 0, {}, r.atlas_sampler}}})};
  }

  auto encodeur = device.creer_encodeur("main_encoder");
  gpu::AttachementCouleur principal;
  principal.vue = target;
  principal.chargement = gpu::Chargement::effacer;
  principal.effacement = {0, 0, 0, 0};
  auto passe = encodeur->commencer_passe({"main_pass", {principal}});

  auto dessiner_simple = [&](const std::shared_ptr<gpu::PipelineRendu>& pipeline,
                             const std::shared_ptr<gpu::GroupeLiaisons>& groupe, const PrimitiveBatch& b) {
    if (b.end <= b.start) return;
    passe->definir_pipeline(pipeline);
    passe->definir_groupe(0, r.globals_bind_group);
    passe->definir_groupe(1, groupe);
    passe->dessiner(0, 4, b.start, b.end);
  };
  // draw_sprite_run: nothing without the atlas texture's bind group.
  auto dessiner_sprites = [&](const std::shared_ptr<gpu::PipelineRendu>& pipeline,
                              const std::shared_ptr<gpu::GroupeLiaisons>& groupe, const PrimitiveBatch& b) {
    if (b.start >= b.end || r.atlas_texture_bind_groups.empty()) return;
    auto it = r.atlas_texture_bind_groups.find({b.texture_id.index, b.texture_id.kind});
    if (it == r.atlas_texture_bind_groups.end()) return;
    passe->definir_pipeline(pipeline);
    passe->definir_groupe(0, r.globals_bind_group);
    passe->definir_groupe(1, groupe);
    passe->definir_groupe(2, it->second.bind_group);
    passe->dessiner(0, 4, b.start, b.end);
  };

  for (const auto& b : scene.batches) {
    switch (b.kind) {
      case PrimitiveKind::shadows: dessiner_simple(r.pipelines.shadows, groupe_ombres, b); break;
      case PrimitiveKind::quads: dessiner_simple(r.pipelines.quads, groupe_quads, b); break;
      case PrimitiveKind::underlines: dessiner_simple(r.pipelines.underlines, groupe_soulignements, b); break;
      case PrimitiveKind::monochrome_sprites: dessiner_sprites(r.pipelines.mono_sprites, groupes[3], b); break;
      case PrimitiveKind::subpixel_sprites:
        dessiner_sprites(r.pipelines.subpixel_sprites ? r.pipelines.subpixel_sprites : r.pipelines.mono_sprites,
                         groupes[4], b);
        break;
      case PrimitiveKind::polychrome_sprites: dessiner_sprites(r.pipelines.poly_sprites, groupes[5], b); break;
      case PrimitiveKind::surfaces: break;
      case PrimitiveKind::paths: {
        if (b.end <= b.start) break;
        passe->terminer();
        std::vector<PathRasterizationVertex> sommets;
        for (std::uint32_t i = b.start; i < b.end; ++i) {
          const auto& chemin = scene.paths[i];
          const auto bornes = intersection(chemin.bounds, chemin.content_mask);
          for (const auto& v : chemin.vertices) {
            PathRasterizationVertex s;
            std::memcpy(s.xy_position, v.xy_position, sizeof s.xy_position);
            std::memcpy(s.st_position, v.st_position, sizeof s.st_position);
            s.color = chemin.color;
            s.bounds = bornes;
            sommets.push_back(s);
          }
        }
        bool dessine = false;
        if (!sommets.empty()) {
          auto p = store.place_batch(device, queue, octets(sommets), sommets.size(), 104, false);
          if (!p) {
            queue.soumettre({});
            return std::unexpected(p.error());
          }
          auto groupe = groupe_instances(device, r.layouts, "path_rasterization_bind_group", *p);
          if (r.path_intermediate_view) {
            gpu::AttachementCouleur c;
            if (r.path_sample_count > 1) {
              c.vue = r.path_msaa_view;
              c.resolution = r.path_intermediate_view;
            } else {
              c.vue = r.path_intermediate_view;
            }
            c.chargement = gpu::Chargement::effacer;
            auto rasterisation = encodeur->commencer_passe({"path_rasterization_pass", {c}});
            rasterisation->definir_pipeline(r.pipelines.path_rasterization);
            rasterisation->definir_groupe(0, r.path_globals_bind_group);
            rasterisation->definir_groupe(1, groupe);
            rasterisation->dessiner(0, static_cast<std::uint32_t>(sommets.size()), 0, 1);
            rasterisation->terminer();
            dessine = true;
          }
        }
        gpu::AttachementCouleur suite;
        suite.vue = target;
        suite.chargement = gpu::Chargement::charger;
        passe = encodeur->commencer_passe({"main_pass_continued", {suite}});
        if (!dessine) break;
        std::vector<PathSprite> sprites;
        const auto& premier = scene.paths[b.start];
        const auto& dernier = scene.paths[b.end - 1];
        if (premier.order == dernier.order) {
          for (std::uint32_t i = b.start; i < b.end; ++i) {
            sprites.push_back({intersection(scene.paths[i].bounds, scene.paths[i].content_mask)});
          }
        } else {
          Bounds u = intersection(premier.bounds, premier.content_mask);
          for (std::uint32_t i = b.start + 1; i < b.end; ++i) {
            u = reunion(u, intersection(scene.paths[i].bounds, scene.paths[i].content_mask));
          }
          sprites.push_back({u});
        }
        auto p = store.place_batch(device, queue, octets(sprites), sprites.size(), 16, false);
        if (!p) {
          queue.soumettre({});
          return std::unexpected(p.error());
        }
        auto groupe_sprites = groupe_instances(device, r.layouts, "path_sprites_bind_group", *p);
        auto groupe_texture = device.creer_groupe(
            {"path_intermediate_texture_bind_group", r.layouts.texture,
             {{0, {}, 0, 0, r.path_intermediate_view, {}}, {1, {}, 0, 0, {}, r.atlas_sampler}}});
        passe->definir_pipeline(r.pipelines.paths);
        passe->definir_groupe(0, r.globals_bind_group);
        passe->definir_groupe(1, groupe_sprites);
        passe->definir_groupe(2, groupe_texture);
        passe->dessiner(0, 4, 0, static_cast<std::uint32_t>(sprites.size()));
        break;
      }
    }
  }
  passe->terminer();
  auto commandes = encodeur->terminer();
  queue.soumettre(std::span(&commandes, 1));
  return {};
}

void GpuRenderer::resize(std::uint32_t width, std::uint32_t height) {
  if (width == configuration_.largeur && height == configuration_.hauteur) return;
  const auto [w, h] = clamp_surface_size(width, height, max_texture_dimension_);
  configuration_.largeur = w;
  configuration_.hauteur = h;
  if (!resources_ || state_ == ResourcesState::absent) return;
  if (auto r = resources_->device->attendre(); !r) {
    journal().warn("Failed to poll device during resize: {}", r.error().texte);
  }
  if (resources_->path_intermediate_texture) resources_->path_intermediate_texture->detruire();
  if (resources_->path_msaa_texture) resources_->path_msaa_texture->detruire();
  invalidate_intermediate_textures(*resources_);
  if (state_ == ResourcesState::active) resources_->surface->configurer(*resources_->device, configuration_);
}

void GpuRenderer::update_transparency(bool transparent) {
  const auto mode = transparent ? transparent_alpha_mode_ : opaque_alpha_mode_;
  if (mode == configuration_.mode_alpha) return;
  configuration_.mode_alpha = mode;
  if (!resources_ || state_ == ResourcesState::absent) return;
  auto& r = *resources_;
  r.pipelines = build_pipelines(*r.device, r.layouts, r.surface_format, mode, r.path_sample_count,
                                r.dual_source_blending);
  if (state_ == ResourcesState::active) r.surface->configurer(*r.device, configuration_);
}

std::expected<void, ErreurRendu> GpuRenderer::recover(const gpu::PoigneeFenetre& window,
                                                      const RecoveryEnvironment& environment) {
  if (!context_cell_) {
    journal().critical("recover requires gpu_context");
    std::abort();
  }
  auto& cellule = *context_cell_;
  const bool nouveau = !cellule.has_value() || (*cellule)->health->device_lost.load();
  if (const auto* x = std::get_if<gpu::PoigneeXcb>(&window); x && x->fenetre == 0) {
    journal().error("RawWindow.window_id zero when getting window handle.");
    return std::unexpected(ErreurRendu{"Failed to get window handle: the underlying handle is not available", {}});
  }
  SurfaceRequest requete;
  requete.present_mode = configuration_.mode_presentation;
  requete.width = configuration_.largeur;
  requete.height = configuration_.hauteur;
  requete.transparent = configuration_.mode_alpha != gpu::ModeAlpha::opaque;
  std::shared_ptr<gpu::Surface> surface;
  if (nouveau) {
    journal().warn("GPU device lost, recreating context...");
    resources_.reset();
    state_ = ResourcesState::absent;
    cellule.reset();
    if (environment.wait) {
      environment.wait(std::chrono::milliseconds(350));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(350));
    }
    auto instance = environment.create_instance
                        ? environment.create_instance()
                        : [] () -> std::expected<std::shared_ptr<gpu::Instance>, ErreurRendu> {
                            auto i = gpu::creer_instance_vulkan({});
                            if (!i) return std::unexpected(ErreurRendu{i.error().texte, {}});
                            return *i;
                          }();
    if (!instance) return std::unexpected(instance.error());
    auto s = (*instance)->creer_surface(window);
    if (!s) return std::unexpected(ErreurRendu{s.error().texte, {}});
    auto contexte = GpuContext::create(*instance, **s, requete, compositor_gpu_, true);
    if (!contexte) return std::unexpected(contexte.error());
    cellule = *contexte;
    surface = *s;
  } else {
    auto s = (*cellule)->instance->creer_surface(window);
    if (!s) return std::unexpected(ErreurRendu{s.error().texte, {}});
    surface = *s;
  }
  if (!cellule.has_value()) {
    journal().critical("context should exist");
    std::abort();
  }
  auto contexte = *cellule;
  resources_.reset();
  state_ = ResourcesState::absent;
  if (atlas_) {
    atlas_->reset_for_device(std::make_shared<PeripheriqueGpu>(contexte->device, contexte->queue),
                             format_d_atlas(contexte->color_atlas_format),
                             contexte->device->limites().max_texture_dimension_2d);
  }
  auto renderer = GpuRenderer::create(context_cell_, contexte, surface, requete, nouveau, compositor_gpu_, atlas_);
  if (!renderer) return std::unexpected(renderer.error());
  *this = std::move(**renderer);
  journal().info("GPU recovery complete");
  return {};
}

namespace {

// A window's surface, the shared context (made here when the cell is
// empty), the window's atlas, the renderer.
std::expected<std::unique_ptr<GpuRenderer>, ErreurRendu> renderer_pour_fenetre(
    GpuContextCell context_cell, const gpu::PoigneeFenetre& window, const SurfaceRequest& request,
    std::optional<CompositorGpuHint> compositor_gpu,
    const std::function<std::expected<std::shared_ptr<gpu::Instance>, ErreurRendu>()>& create_instance) {
  auto& cellule = *context_cell;
  std::shared_ptr<gpu::Instance> instance;
  if (cellule) {
    instance = (*cellule)->instance;
  } else {
    auto i = create_instance();
    if (!i) return std::unexpected(i.error());
    instance = *i;
  }
  auto surface = instance->creer_surface(window);
  if (!surface) return std::unexpected(ErreurRendu{surface.error().texte, {}});
  const bool cree_ici = !cellule.has_value();
  if (cree_ici) {
    auto contexte = GpuContext::create(instance, **surface, request, compositor_gpu, false);
    if (!contexte) return std::unexpected(contexte.error());
    cellule = *contexte;
  } else if (auto ok = check_surface_compatible(**cellule, **surface); !ok) {
    return std::unexpected(ok.error());
  }
  auto contexte = *cellule;
  auto atlas = std::make_shared<SpriteAtlas>(std::make_shared<PeripheriqueGpu>(contexte->device, contexte->queue),
                                             format_d_atlas(contexte->color_atlas_format),
                                             contexte->device->limites().max_texture_dimension_2d);
  return GpuRenderer::create(context_cell, contexte, *surface, request, cree_ici, compositor_gpu, atlas);
}

}  // namespace

std::expected<std::unique_ptr<GpuRenderer>, ErreurRendu> renderer_for_x11_window(
    GpuContextCell context_cell, const gpu::PoigneeXcb& window, const SurfaceRequest& request,
    std::optional<CompositorGpuHint> compositor_gpu,
    const std::function<std::expected<std::shared_ptr<gpu::Instance>, ErreurRendu>()>& create_instance) {
  if (window.fenetre == 0) {
    journal().error("RawWindow.window_id zero when getting window handle.");
    return std::unexpected(ErreurRendu{"Failed to get window handle: the underlying handle is not available", {}});
  }
  return renderer_pour_fenetre(std::move(context_cell), window, request, compositor_gpu, create_instance);
}

std::expected<std::unique_ptr<GpuRenderer>, ErreurRendu> renderer_for_wayland_window(
    GpuContextCell context_cell, const gpu::PoigneeWayland& window, const SurfaceRequest& request,
    std::optional<CompositorGpuHint> compositor_gpu,
    const std::function<std::expected<std::shared_ptr<gpu::Instance>, ErreurRendu>()>& create_instance) {
  if (window.affichage == nullptr || window.surface == nullptr) {
    journal().error("RawWindow.surface null when getting window handle.");
    return std::unexpected(ErreurRendu{"Failed to get window handle: the underlying handle is not available", {}});
  }
  return renderer_pour_fenetre(std::move(context_cell), window, request, compositor_gpu, create_instance);
}

}  // namespace orvath::kit::rendu_gpu
