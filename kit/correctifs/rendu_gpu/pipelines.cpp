#include "kit/correctifs/rendu_gpu/pipelines.hpp"

#include "kit/correctifs/rendu_gpu/journal_rendu.hpp"
#include "shaders/rendu_principal.hpp"
#include "shaders/rendu_sous_pixel.hpp"

namespace orvath::kit::rendu_gpu {

namespace {

using gpu::FacteurMelange;
using gpu::OperationMelange;

std::shared_ptr<gpu::PipelineRendu> create_render_pipeline(
    gpu::Appareil& device, const std::string& name, const char* vertex_entry, const char* fragment_entry,
    std::vector<std::shared_ptr<gpu::DispositionGroupe>> layouts, gpu::Topologie topology, gpu::FormatTexture format,
    std::optional<gpu::Melange> blend, std::uint32_t write_mask, std::uint32_t sample_count,
    const std::shared_ptr<gpu::ModuleShader>& module) {
  auto layout = device.creer_disposition_pipeline({name + "_layout", std::move(layouts)});
  gpu::DescripteurPipelineRendu d;
  d.etiquette = name;
  d.disposition = layout;
  d.module = module;
  d.entree_sommets = vertex_entry;
  d.entree_fragments = fragment_entry;
  d.topologie = topology;
  d.echantillons = sample_count;
  d.format_cible = format;
  d.melange = blend;
  d.masque = write_mask;
  return device.creer_pipeline(d);
}

}  // namespace

gpu::Melange premultiplied_blending() {
  const gpu::ComposanteMelange c{FacteurMelange::un, FacteurMelange::un_moins_alpha_source, OperationMelange::addition};
  return {c, c};
}

gpu::Melange standard_blending(gpu::ModeAlpha alpha_mode) {
  if (alpha_mode == gpu::ModeAlpha::premultiplie) return premultiplied_blending();
  return {{FacteurMelange::alpha_source, FacteurMelange::un_moins_alpha_source, OperationMelange::addition},
          {FacteurMelange::un, FacteurMelange::un_moins_alpha_source, OperationMelange::addition}};
}

BindGroupLayouts create_bind_group_layouts(gpu::Appareil& device) {
  using gpu::TypeLiaison;
  const std::uint32_t deux = gpu::visibilite::sommets | gpu::visibilite::fragments;
  BindGroupLayouts l;
  l.globals = device.creer_disposition_groupe({"globals_layout",
                                               {{0, deux, TypeLiaison::uniforme, 16},
                                                {1, gpu::visibilite::fragments, TypeLiaison::uniforme, 32}}});
  l.instances = device.creer_disposition_groupe({"instances_layout", {{0, deux, TypeLiaison::stockage_lecture, 0}}});
  l.texture = device.creer_disposition_groupe({"texture_layout",
                                               {{0, deux, TypeLiaison::texture_flottante_filtrable, 0},
                                                {1, deux, TypeLiaison::echantillonneur_filtrant, 0}}});
  return l;
}

GpuPipelines build_pipelines(gpu::Appareil& device, const BindGroupLayouts& l, gpu::FormatTexture format,
                             gpu::ModeAlpha alpha_mode, std::uint32_t path_sample_count, bool dual_source_blending) {
  auto principal = device.creer_module({"rendu_principal", orvath::shaders::rendu_principal()});
  const bool fonction = device.fonctionnalites().contient(gpu::Fonctionnalite::melange_double_source);
  std::shared_ptr<gpu::ModuleShader> sous_pixel;
  if (dual_source_blending && fonction) {
    sous_pixel = device.creer_module({"rendu_sous_pixel", orvath::shaders::rendu_sous_pixel()});
  } else if (dual_source_blending) {
    journal().error(
        "BUG: dual_source_blending flag is true but device does not have DUAL_SOURCE_BLENDING enabled (device "
        "features: {}). Falling back to mono text rendering. Please report this problem to the Orvath project.",
        gpu::noms_fonctionnalites(device.fonctionnalites()));
  }
  const auto standard = standard_blending(alpha_mode);
  const auto premultiplie = premultiplied_blending();
  const auto tout = gpu::masque_ecriture::tout;
  const auto bande = gpu::Topologie::bande_triangles;
  GpuPipelines p;
  p.quads = create_render_pipeline(device, "quads", "vs_quad", "fs_quad", {l.globals, l.instances}, bande, format,
                                   standard, tout, 1, principal);
  p.shadows = create_render_pipeline(device, "shadows", "vs_shadow", "fs_shadow", {l.globals, l.instances}, bande,
                                     format, standard, tout, 1, principal);
  p.path_rasterization = create_render_pipeline(device, "path_rasterization", "vs_path_rasterization",
                                                "fs_path_rasterization", {l.globals, l.instances},
                                                gpu::Topologie::liste_triangles, format, premultiplie, tout,
                                                path_sample_count, principal);
  p.paths = create_render_pipeline(device, "paths", "vs_path", "fs_path", {l.globals, l.instances, l.texture}, bande,
                                   format, premultiplie, tout, 1, principal);
  p.underlines = create_render_pipeline(device, "underlines", "vs_underline", "fs_underline",
                                        {l.globals, l.instances}, bande, format, standard, tout, 1, principal);
  p.mono_sprites = create_render_pipeline(device, "mono_sprites", "vs_mono_sprite", "fs_mono_sprite",
                                          {l.globals, l.instances, l.texture}, bande, format, standard, tout, 1,
                                          principal);
  if (sous_pixel) {
    const gpu::Melange double_source{
        {FacteurMelange::source1, FacteurMelange::un_moins_source1, OperationMelange::addition},
        {FacteurMelange::un, FacteurMelange::un_moins_alpha_source, OperationMelange::addition}};
    p.subpixel_sprites = create_render_pipeline(
        device, "subpixel_sprites", "vs_subpixel_sprite", "fs_subpixel_sprite", {l.globals, l.instances, l.texture},
        bande, format, double_source,
        gpu::masque_ecriture::rouge | gpu::masque_ecriture::vert | gpu::masque_ecriture::bleu, 1, sous_pixel);
  }
  p.poly_sprites = create_render_pipeline(device, "poly_sprites", "vs_poly_sprite", "fs_poly_sprite",
                                          {l.globals, l.instances, l.texture}, bande, format, standard, tout, 1,
                                          principal);
  return p;
}

}  // namespace orvath::kit::rendu_gpu
