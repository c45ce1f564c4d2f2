#include "kit/correctifs/rendu_gpu/gpu_context.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "kit/correctifs/rendu_gpu/journal_rendu.hpp"
#include "donnees/utf8.hpp"

namespace orvath::kit::rendu_gpu {

namespace {

// Decodes one UTF-8 character at i and moves past it; -1 (after moving
// one byte) when the bytes are not UTF-8.
std::int32_t decoder(std::string_view s, std::size_t& i) {
  const auto sequence = donnees::examiner_utf8(s, i);
  i += sequence.valide ? sequence.longueur : 1;
  return sequence.valide ? static_cast<std::int32_t>(sequence.scalaire) : -1;
}

bool blanc(std::int32_t c) {
  return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000;
}

// Trims Unicode white space at both ends of valid UTF-8.
std::string_view rogner(std::string_view s) {
  std::size_t debut = 0;
  while (debut < s.size()) {
    std::size_t j = debut;
    if (!blanc(decoder(s, j))) break;
    debut = j;
  }
  std::size_t fin = debut;
  for (std::size_t i = debut; i < s.size();) {
    const auto cp = decoder(s, i);
    if (!blanc(cp)) fin = i;
  }
  return s.substr(debut, fin - debut);
}

const gpu::DescriptionAdaptateur& desc(const gpu::Adaptateur& a) { return a.description(); }

}  // namespace

std::string pci_id_text(std::uint32_t id) { return fmt::format("{:#06x}", id); }

std::expected<std::uint16_t, std::string> parse_pci_digits(std::string_view value) {
  const std::string faute = "Expected a 4 digit PCI ID in hexadecimal format";
  auto s = rogner(value);
  if (s.starts_with("0x") || s.starts_with("0X")) s.remove_prefix(2);
  if (s.size() != 4 || !std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
    return std::unexpected(faute);
  }
  std::uint16_t id = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + 4, id, 16);
  if (ec != std::errc{} || p != s.data() + 4) return std::unexpected(faute);
  return id;
}

std::optional<std::uint16_t> parse_pci_id(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  if (!donnees::est_utf8_valide(*value)) {
    journal().error("Failed to read value of `{}` environment variable", device_override_variable);
    return std::nullopt;
  }
  auto id = parse_pci_digits(*value);
  if (!id) {
    journal().error("Failed to parse device ID from `{}` environment variable: {}", device_override_variable,
                    id.error());
    return std::nullopt;
  }
  return *id;
}

std::array<std::uint8_t, 4> adapter_rank(const gpu::DescriptionAdaptateur& a,
                                         std::optional<std::uint16_t> device_override,
                                         std::optional<CompositorGpuHint> compositor_gpu) {
  std::array<std::uint8_t, 4> rang{};
  rang[0] = device_override && a.peripherique != 0 && a.peripherique == *device_override ? 0 : 1;
  rang[1] = compositor_gpu && a.peripherique != 0 && a.fournisseur == compositor_gpu->vendor_id &&
                    a.peripherique == compositor_gpu->device_id
                ? 0
                : 1;
  switch (a.type) {
    case gpu::TypeAppareil::discret: rang[2] = 0; break;
    case gpu::TypeAppareil::integre: rang[2] = 1; break;
    case gpu::TypeAppareil::autre: rang[2] = 2; break;
    case gpu::TypeAppareil::virtuel: rang[2] = 3; break;
    case gpu::TypeAppareil::processeur: rang[2] = 4; break;
  }
  rang[3] = a.moteur == gpu::Moteur::vulkan || a.moteur == gpu::Moteur::metal || a.moteur == gpu::Moteur::dx12 ? 0 : 1;
  return rang;
}

gpu::Limites requested_limits(const gpu::Limites& a) {
  gpu::Limites l;
  l.max_texture_dimension_1d = a.max_texture_dimension_1d;
  l.max_texture_dimension_2d = a.max_texture_dimension_2d;
  l.max_texture_dimension_3d = a.max_texture_dimension_3d;
  l.max_texture_array_layers = 256;
  l.max_bind_groups = 4;
  l.max_bind_groups_plus_vertex_buffers = 24;
  l.max_bindings_per_bind_group = 1000;
  l.max_dynamic_uniform_buffers_per_pipeline_layout = 8;
  l.max_dynamic_storage_buffers_per_pipeline_layout = 4;
  l.max_sampled_textures_per_shader_stage = 16;
  l.max_samplers_per_shader_stage = 16;
  l.max_storage_buffers_per_shader_stage = 4;
  l.max_storage_textures_per_shader_stage = 4;
  l.max_uniform_buffers_per_shader_stage = 12;
  l.max_uniform_buffer_binding_size = 16384;
  l.max_storage_buffer_binding_size = 134217728;
  l.max_vertex_buffers = 8;
  l.max_buffer_size = 268435456;
  l.max_vertex_attributes = 16;
  l.max_vertex_buffer_array_stride = 2048;
  l.max_inter_stage_shader_variables = 15;
  l.min_uniform_buffer_offset_alignment = a.min_uniform_buffer_offset_alignment;
  l.min_storage_buffer_offset_alignment = a.min_storage_buffer_offset_alignment;
  l.max_color_attachments = 4;
  l.max_color_attachment_bytes_per_sample = 32;
  l.max_compute_workgroup_storage_size = 16352;
  l.max_compute_invocations_per_workgroup = 256;
  l.max_compute_workgroup_size_x = 256;
  l.max_compute_workgroup_size_y = 256;
  l.max_compute_workgroup_size_z = 64;
  l.max_compute_workgroups_per_dimension = 65535;
  l.max_binding_array_elements_per_shader_stage = 0;
  l.max_binding_array_sampler_elements_per_shader_stage = 0;
  l.max_binding_array_acceleration_structure_elements_per_shader_stage = 0;
  l.max_immediate_size = 0;
  l.max_non_sampler_bindings = 1000000;
  l.max_buffers_and_acceleration_structures_per_shader_stage = 24;
  l.max_task_mesh_multiview_ray_tracing = 0;
  return l;
}

void on_device_lost(GpuHealth& health, gpu::RaisonPerte reason, const std::string& message) {
  journal().error("orvath-gpu device lost: reason={}, message={}", gpu::nom_raison(reason), message);
  if (reason == gpu::RaisonPerte::inconnue) health.device_lost.store(true);
}

void on_uncaptured_error(GpuHealth& health, const gpu::ErreurGpu& error) {
  std::string texte = error.type == gpu::TypeErreur::memoire ? "Out of Memory" : error.texte;
  std::lock_guard garde(health.lock);
  health.error_count += 1;
  health.last_error = std::move(texte);
}

std::expected<void, ErreurRendu> check_surface_compatible(const GpuContext& context, gpu::Surface& surface) {
  if (surface.capacites(*context.adapter).formats.empty()) {
    const auto& d = desc(*context.adapter);
    return std::unexpected(ErreurRendu{
        fmt::format("Adapter {} (backend={}, device={}) is not compatible with the display surface for this window.",
                    d.nom, gpu::nom_moteur(d.moteur), pci_id_text(d.peripherique)),
        {}});
  }
  return {};
}

namespace {

struct Reussite {
  std::shared_ptr<gpu::Appareil> appareil;
  gpu::FormatTexture format_atlas;
  bool double_source;
};

// The configuration test of one adapter: its failure text, or the device.
std::expected<Reussite, std::string> tester(gpu::Adaptateur& adaptateur, gpu::Surface& surface,
                                            const SurfaceRequest& request) {
  const auto& d = adaptateur.description();
  const char* moteur = gpu::nom_moteur(d.moteur);
  journal().info("Testing adapter: {} ({})...", d.nom, moteur);
  const auto capacites = surface.capacites(adaptateur);
  if (capacites.formats.empty()) return std::unexpected("no compatible surface formats");
  if (capacites.modes_alpha.empty()) return std::unexpected("no compatible alpha modes");

  gpu::DescripteurAppareil descripteur;
  descripteur.etiquette = "orvath_gpu_device";
  descripteur.limites = requested_limits(adaptateur.limites());
  const bool double_source = adaptateur.fonctionnalites().contient(gpu::Fonctionnalite::melange_double_source);
  if (double_source) {
    descripteur.fonctionnalites.ajouter(gpu::Fonctionnalite::melange_double_source);
  } else {
    journal().warn("Dual-source blending not available on this GPU. Subpixel text antialiasing will be disabled.");
  }

  const std::uint32_t voulues = gpu::usage_texture::copie_destination | gpu::usage_texture::liaison_texture;
  const auto bgra = adaptateur.usages_format(gpu::FormatTexture::bgra8_unorm);
  const auto rgba = adaptateur.usages_format(gpu::FormatTexture::rgba8_unorm);
  gpu::FormatTexture format_atlas = gpu::FormatTexture::bgra8_unorm;
  if ((bgra & voulues) != voulues) {
    if ((rgba & voulues) == voulues) {
      format_atlas = gpu::FormatTexture::rgba8_unorm;
      journal().warn("Adapter {} ({}) does not support Bgra8Unorm atlas textures with usages {}; falling back to "
                     "Rgba8Unorm atlas textures.",
                     d.nom, moteur, gpu::noms_usages_texture(voulues));
    } else {
      return std::unexpected(fmt::format(
          "Adapter {} ({}, device={}) does not support a usable color atlas texture format with usages {}. "
          "Bgra8Unorm allowed usages: {}; Rgba8Unorm allowed usages: {}.",
          d.nom, moteur, pci_id_text(d.peripherique), gpu::noms_usages_texture(voulues),
          gpu::noms_usages_texture(bgra), gpu::noms_usages_texture(rgba)));
    }
  }

  auto appareil = adaptateur.demander_appareil(descripteur);
  if (!appareil) return std::unexpected("orvath-gpu could not create the device: " + appareil.error().texte);
  auto choix = choose_surface_configuration(surface, adaptateur, d, (*appareil)->limites(), request);
  if (!choix) return std::unexpected(choix.error().chaine());
  (*appareil)->empiler_portee(gpu::TypeErreur::validation);
  surface.configurer(**appareil, choix->configuration);
  auto portee = (*appareil)->depiler_portee();
  if (!portee) return std::unexpected("surface configuration failed: " + portee.error().texte);
  if (*portee) return std::unexpected("surface configuration failed: " + (*portee)->texte);
  return Reussite{*appareil, format_atlas, double_source};
}

}  // namespace

std::expected<std::shared_ptr<GpuContext>, ErreurRendu> GpuContext::create(
    std::shared_ptr<gpu::Instance> instance, gpu::Surface& surface, const SurfaceRequest& request,
    std::optional<CompositorGpuHint> compositor_gpu, bool skip_software) {
  std::optional<std::string> valeur;
  if (const char* v = std::getenv(device_override_variable)) valeur = v;
  return create(std::move(instance), surface, request, compositor_gpu, skip_software, parse_pci_id(valeur));
}

std::expected<std::shared_ptr<GpuContext>, ErreurRendu> GpuContext::create(
    std::shared_ptr<gpu::Instance> instance, gpu::Surface& surface, const SurfaceRequest& request,
    std::optional<CompositorGpuHint> compositor_gpu, bool skip_software,
    std::optional<std::uint16_t> device_override) {
  auto adaptateurs = instance->adaptateurs();
  if (adaptateurs.empty()) return std::unexpected(ErreurRendu{"No GPU adapters found", {}});
  if (device_override) {
    journal().info("Filtering GPU adapters by {}={}", device_override_variable, pci_id_text(*device_override));
  }
  std::stable_sort(adaptateurs.begin(), adaptateurs.end(), [&](const auto& a, const auto& b) {
    return adapter_rank(a->description(), device_override, compositor_gpu) <
           adapter_rank(b->description(), device_override, compositor_gpu);
  });
  journal().info("Found {} GPU adapter(s):", adaptateurs.size());
  for (const auto& a : adaptateurs) {
    const auto& d = a->description();
    journal().info("  - {} (vendor={}, device={}, backend={}, type={})", d.nom, pci_id_text(d.fournisseur),
                   pci_id_text(d.peripherique), gpu::nom_moteur(d.moteur), gpu::nom_type(d.type));
  }
  for (const auto& a : adaptateurs) {
    const auto& d = a->description();
    if (skip_software && d.type == gpu::TypeAppareil::processeur) {
      journal().info("Skipping software renderer: {} ({})", d.nom, gpu::nom_moteur(d.moteur));
      continue;
    }
    auto essai = tester(*a, surface, request);
    if (!essai) {
      journal().info("  Adapter {} ({}) failed: {}, trying next...", d.nom, gpu::nom_moteur(d.moteur), essai.error());
      continue;
    }
    journal().info("Selected GPU (passed configuration test): {} ({})", d.nom, gpu::nom_moteur(d.moteur));
    auto contexte = std::make_shared<GpuContext>();
    contexte->instance = std::move(instance);
    contexte->adapter = a;
    contexte->device = essai->appareil;
    contexte->queue = essai->appareil->file();
    contexte->health = std::make_shared<GpuHealth>();
    contexte->color_atlas_format = essai->format_atlas;
    contexte->dual_source_blending = essai->double_source;
    contexte->backend = d.moteur;
    // The callbacks hold the record, not the context: no cycle through the device.
    contexte->device->sur_perte([sante = contexte->health](gpu::RaisonPerte r, const std::string& m) {
      on_device_lost(*sante, r, m);
    });
    contexte->device->sur_erreur_non_capturee(
        [sante = contexte->health](const gpu::ErreurGpu& e) { on_uncaptured_error(*sante, e); });
    journal().info("Selected GPU adapter: {} ({})", d.nom, gpu::nom_moteur(d.moteur));
    return contexte;
  }
  return std::unexpected(ErreurRendu{"No GPU adapter found that can configure the display surface", {}});
}

std::optional<CompositorGpuHint> compositor_gpu_from_sysfs(const std::string& sysfs_root, std::uint32_t major,
                                                           std::uint32_t minor) {
  const auto dossier = fmt::format("{}/dev/char/{}:{}/device/", sysfs_root, major, minor);
  auto lire = [&](const char* nom) -> std::optional<std::uint32_t> {
    const int fd = ::open((dossier + nom).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char tampon[64];
    const auto n = ::read(fd, tampon, sizeof tampon);
    ::close(fd);
    if (n <= 0) return std::nullopt;
    std::string_view s(tampon, static_cast<std::size_t>(n));
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\r' || s.back() == '\t')) {
      s.remove_suffix(1);
    }
    if (s.starts_with("0x") || s.starts_with("0X")) s.remove_prefix(2);
    std::uint32_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
    if (ec != std::errc{} || p != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
  };
  auto fournisseur = lire("vendor");
  auto peripherique = lire("device");
  if (!fournisseur || !peripherique) return std::nullopt;
  return CompositorGpuHint{*fournisseur, *peripherique};
}

}  // namespace orvath::kit::rendu_gpu
