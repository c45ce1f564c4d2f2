#pragma once
// Plain values of the GPU layer, in WebGPU terms: formats, usages, limits,
// adapter descriptions and the descriptors that objects are created from.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvath::cadriciel::gpu {

class Tampon;
class Texture;
class VueTexture;
class Echantillonneur;
class DispositionGroupe;
class DispositionPipeline;
class ModuleShader;

enum class FormatTexture : std::uint32_t {
  indefini,
  r8_unorm,
  rg8_unorm,
  rgba8_unorm,
  rgba8_unorm_srgb,
  bgra8_unorm,
  bgra8_unorm_srgb,
  rgb10a2_unorm,
  rgba16_float,
  rgba32_float,
  bc1_rgba_unorm,
  bc1_rgba_unorm_srgb,
  bc2_rgba_unorm,
  bc2_rgba_unorm_srgb,
  bc3_rgba_unorm,
  bc3_rgba_unorm_srgb,
  bc7_rgba_unorm,
  bc7_rgba_unorm_srgb,
  etc2_rgb8_unorm,
  etc2_rgb8_unorm_srgb,
  etc2_rgb8a1_unorm,
  etc2_rgb8a1_unorm_srgb,
  etc2_rgba8_unorm,
  etc2_rgba8_unorm_srgb,
  astc_4x4_unorm,
  astc_4x4_unorm_srgb,
};

// "Bgra8Unorm", "Rgba8UnormSrgb", ...: the names logs use.
const char* nom_format(FormatTexture format);
// The format without its sRGB suffix (itself when it has none).
FormatTexture sans_srgb(FormatTexture format);
inline bool est_srgb(FormatTexture format) { return sans_srgb(format) != format; }
// Bytes of one texel of an uncompressed format; 0 for block formats.
std::uint32_t octets_par_texel(FormatTexture format);

// Bit sets of usages, as WebGPU defines them.
namespace usage_texture {
inline constexpr std::uint32_t copie_source = 1;
inline constexpr std::uint32_t copie_destination = 2;
inline constexpr std::uint32_t liaison_texture = 4;
inline constexpr std::uint32_t liaison_stockage = 8;
inline constexpr std::uint32_t attachement_rendu = 16;
}  // namespace usage_texture
// "COPY_DST | TEXTURE_BINDING" and so on; "(none)" for 0.
std::string noms_usages_texture(std::uint32_t usages);

namespace usage_tampon {
inline constexpr std::uint32_t lecture = 1;            // MAP_READ
inline constexpr std::uint32_t ecriture = 2;           // MAP_WRITE
inline constexpr std::uint32_t copie_source = 4;
inline constexpr std::uint32_t copie_destination = 8;
inline constexpr std::uint32_t index = 16;
inline constexpr std::uint32_t sommets = 32;
inline constexpr std::uint32_t uniforme = 64;
inline constexpr std::uint32_t stockage = 128;
}  // namespace usage_tampon

namespace visibilite {
inline constexpr std::uint32_t sommets = 1;
inline constexpr std::uint32_t fragments = 2;
}  // namespace visibilite

enum class Fonctionnalite : std::uint32_t { melange_double_source = 1 };
struct Fonctionnalites {
  std::uint32_t bits = 0;
  bool contient(Fonctionnalite f) const { return (bits & static_cast<std::uint32_t>(f)) != 0; }
  void ajouter(Fonctionnalite f) { bits |= static_cast<std::uint32_t>(f); }
};
// "DUAL_SOURCE_BLENDING" or "(none)".
std::string noms_fonctionnalites(Fonctionnalites f);

// Device limits under their WebGPU names; the last few have no WebGPU name.
struct Limites {
  std::uint32_t max_texture_dimension_1d = 8192;
  std::uint32_t max_texture_dimension_2d = 8192;
  std::uint32_t max_texture_dimension_3d = 2048;
  std::uint32_t max_texture_array_layers = 256;
  std::uint32_t max_bind_groups = 4;
  std::uint32_t max_bind_groups_plus_vertex_buffers = 24;
  std::uint32_t max_bindings_per_bind_group = 1000;
  std::uint32_t max_dynamic_uniform_buffers_per_pipeline_layout = 8;
  std::uint32_t max_dynamic_storage_buffers_per_pipeline_layout = 4;
  std::uint32_t max_sampled_textures_per_shader_stage = 16;
  std::uint32_t max_samplers_per_shader_stage = 16;
  std::uint32_t max_storage_buffers_per_shader_stage = 8;
  std::uint32_t max_storage_textures_per_shader_stage = 4;
  std::uint32_t max_uniform_buffers_per_shader_stage = 12;
  std::uint64_t max_uniform_buffer_binding_size = 65536;
  std::uint64_t max_storage_buffer_binding_size = 134217728;
  std::uint32_t max_vertex_buffers = 8;
  std::uint64_t max_buffer_size = 268435456;
  std::uint32_t max_vertex_attributes = 16;
  std::uint32_t max_vertex_buffer_array_stride = 2048;
  std::uint32_t max_inter_stage_shader_variables = 16;
  std::uint32_t min_uniform_buffer_offset_alignment = 256;
  std::uint32_t min_storage_buffer_offset_alignment = 256;
  std::uint32_t max_color_attachments = 8;
  std::uint32_t max_color_attachment_bytes_per_sample = 32;
  std::uint32_t max_compute_workgroup_storage_size = 16384;
  std::uint32_t max_compute_invocations_per_workgroup = 256;
  std::uint32_t max_compute_workgroup_size_x = 256;
  std::uint32_t max_compute_workgroup_size_y = 256;
  std::uint32_t max_compute_workgroup_size_z = 64;
  std::uint32_t max_compute_workgroups_per_dimension = 65535;
  std::uint32_t max_binding_array_elements_per_shader_stage = 0;
  std::uint32_t max_binding_array_sampler_elements_per_shader_stage = 0;
  std::uint32_t max_binding_array_acceleration_structure_elements_per_shader_stage = 0;
  std::uint32_t max_immediate_size = 0;
  std::uint32_t max_non_sampler_bindings = 1000000;
  std::uint32_t max_buffers_and_acceleration_structures_per_shader_stage = 24;
  std::uint32_t max_task_mesh_multiview_ray_tracing = 0;
};

enum class TypeAppareil : std::uint8_t { autre, integre, discret, virtuel, processeur };
enum class Moteur : std::uint8_t { noop, vulkan, metal, dx12, gl, webgpu_navigateur };
// "Other", "IntegratedGpu", "DiscreteGpu", "VirtualGpu", "Cpu".
const char* nom_type(TypeAppareil type);
// "Noop", "Vulkan", "Metal", "Dx12", "Gl", "BrowserWebGpu".
const char* nom_moteur(Moteur moteur);

struct DescriptionAdaptateur {
  std::string nom;
  std::uint32_t fournisseur = 0;   // PCI vendor id
  std::uint32_t peripherique = 0;  // PCI device id, 0 when unknown
  TypeAppareil type = TypeAppareil::autre;
  Moteur moteur = Moteur::noop;
  std::string pilote;
  std::string info_pilote;
};

enum class ModeAlpha : std::uint8_t { automatique, opaque, premultiplie, postmultiplie, herite };
enum class ModePresentation : std::uint8_t {
  auto_vsync, auto_sans_vsync, fifo, fifo_relache, immediat, boite_aux_lettres };

struct CapacitesSurface {
  std::vector<FormatTexture> formats;
  std::vector<ModePresentation> modes_presentation;
  std::vector<ModeAlpha> modes_alpha;
};

struct ConfigurationSurface {
  std::uint32_t usage = usage_texture::attachement_rendu;
  FormatTexture format = FormatTexture::bgra8_unorm;
  std::uint32_t largeur = 1;
  std::uint32_t hauteur = 1;
  ModePresentation mode_presentation = ModePresentation::fifo;
  std::uint32_t latence_max = 2;
  ModeAlpha mode_alpha = ModeAlpha::opaque;
  std::vector<FormatTexture> formats_vues;
  bool operator==(const ConfigurationSurface&) const = default;
};

struct DescripteurAppareil {
  std::string etiquette;
  Fonctionnalites fonctionnalites;
  Limites limites;
};

struct DescripteurTampon {
  std::string etiquette;
  std::uint64_t taille = 0;
  std::uint32_t usage = 0;
};

struct Etendue {
  std::uint32_t largeur = 1;
  std::uint32_t hauteur = 1;
  std::uint32_t couches = 1;
  bool operator==(const Etendue&) const = default;
};

struct DescripteurTexture {
  std::string etiquette;
  Etendue taille;
  std::uint32_t niveaux_mip = 1;
  std::uint32_t echantillons = 1;
  FormatTexture format = FormatTexture::rgba8_unorm;
  std::uint32_t usage = 0;
};

enum class Filtre : std::uint8_t { plus_proche, lineaire };
enum class Adressage : std::uint8_t { bord, repetition, miroir };

struct DescripteurEchantillonneur {
  std::string etiquette;
  Adressage adressage_u = Adressage::bord;
  Adressage adressage_v = Adressage::bord;
  Adressage adressage_w = Adressage::bord;
  Filtre grossissement = Filtre::plus_proche;
  Filtre reduction = Filtre::plus_proche;
  Filtre filtre_mip = Filtre::plus_proche;
  float lod_min = 0.0f;
  float lod_max = 32.0f;
  std::uint16_t anisotropie = 1;
};

enum class TypeLiaison : std::uint8_t {
  uniforme, stockage_lecture, texture_flottante_filtrable, echantillonneur_filtrant };

struct EntreeDisposition {
  std::uint32_t liaison = 0;
  std::uint32_t visibilite = 0;
  TypeLiaison type = TypeLiaison::uniforme;
  std::uint64_t taille_min = 0;   // buffers; 0 = none
};

struct DescripteurDispositionGroupe {
  std::string etiquette;
  std::vector<EntreeDisposition> entrees;
};

// One binding of a bind group: a buffer range, a texture view or a sampler.
struct EntreeGroupe {
  std::uint32_t liaison = 0;
  std::shared_ptr<Tampon> tampon;
  std::uint64_t decalage = 0;
  std::uint64_t taille = 0;        // 0 = to the buffer's end
  std::shared_ptr<VueTexture> vue;
  std::shared_ptr<Echantillonneur> echantillonneur;
};

struct DescripteurGroupe {
  std::string etiquette;
  std::shared_ptr<DispositionGroupe> disposition;
  std::vector<EntreeGroupe> entrees;
};

struct DescripteurDispositionPipeline {
  std::string etiquette;
  std::vector<std::shared_ptr<DispositionGroupe>> groupes;
};

struct DescripteurModuleShader {
  std::string etiquette;
  std::span<const std::uint32_t> spirv;
};

enum class FacteurMelange : std::uint8_t {
  zero, un, source, un_moins_source, alpha_source, un_moins_alpha_source,
  destination, un_moins_destination, alpha_destination, un_moins_alpha_destination,
  source1, un_moins_source1, alpha_source1, un_moins_alpha_source1 };
enum class OperationMelange : std::uint8_t { addition, soustraction, soustraction_inverse, min, max };

struct ComposanteMelange {
  FacteurMelange source = FacteurMelange::un;
  FacteurMelange destination = FacteurMelange::zero;
  OperationMelange operation = OperationMelange::addition;
  bool operator==(const ComposanteMelange&) const = default;
};
struct Melange {
  ComposanteMelange couleur;
  ComposanteMelange alpha;
  bool operator==(const Melange&) const = default;
};

namespace masque_ecriture {
inline constexpr std::uint32_t rouge = 1;
inline constexpr std::uint32_t vert = 2;
inline constexpr std::uint32_t bleu = 4;
inline constexpr std::uint32_t alpha = 8;
inline constexpr std::uint32_t tout = 15;
}  // namespace masque_ecriture

enum class Topologie : std::uint8_t { liste_triangles, bande_triangles };

struct DescripteurPipelineRendu {
  std::string etiquette;
  std::shared_ptr<DispositionPipeline> disposition;
  std::shared_ptr<ModuleShader> module;
  std::string entree_sommets;
  std::string entree_fragments;
  Topologie topologie = Topologie::liste_triangles;
  std::uint32_t echantillons = 1;
  FormatTexture format_cible = FormatTexture::bgra8_unorm;
  std::optional<Melange> melange;
  std::uint32_t masque = masque_ecriture::tout;
};

struct Couleur {
  double r = 0, g = 0, b = 0, a = 0;
};

enum class Chargement : std::uint8_t { effacer, charger };
enum class Stockage : std::uint8_t { stocker, jeter };

struct AttachementCouleur {
  std::shared_ptr<VueTexture> vue;
  std::shared_ptr<VueTexture> resolution;   // resolves a multisampled view into it
  Chargement chargement = Chargement::effacer;
  Stockage stockage = Stockage::stocker;
  Couleur effacement;
};

struct DescripteurPasseRendu {
  std::string etiquette;
  std::vector<AttachementCouleur> couleurs;
};

}  // namespace orvath::cadriciel::gpu
