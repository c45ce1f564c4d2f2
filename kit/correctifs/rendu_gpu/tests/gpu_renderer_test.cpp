// The renderer on the fake GPU backend: what creation makes, how frames
// account for GPU errors and surface outcomes, how the instance store
// grows, resize, transparency and device-loss recovery.

#include "kit/correctifs/rendu_gpu/gpu_renderer.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cadriciel/gpu/factice/instance_factice.hpp"
#include "kit/correctifs/rendu_gpu/peripherique_gpu.hpp"
#include "kit/correctifs/rendu_gpu/tests/capture_journal.hpp"
#include "kit/correctifs/rendu_gpu/tests/scenes_essai.hpp"

namespace orvath::kit::rendu_gpu {
namespace {

using gpu::factice::AppareilFactice;
using gpu::factice::InstanceFactice;
using gpu::factice::ReglagesAdaptateur;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

ReglagesAdaptateur carte(std::string nom = "Carte", gpu::TypeAppareil type = gpu::TypeAppareil::discret) {
  ReglagesAdaptateur r;
  r.description = {std::move(nom), 0x10de, 0x2684, type, gpu::Moteur::vulkan, "pilote", "1.0"};
  r.limites.min_uniform_buffer_offset_alignment = 256;
  r.limites.min_storage_buffer_offset_alignment = 256;
  r.fonctionnalites.ajouter(gpu::Fonctionnalite::melange_double_source);
  return r;
}

// One window on a fake adapter: context in a shared cell, atlas, renderer.
struct Fenetre {
  explicit Fenetre(std::shared_ptr<InstanceFactice> inst, GpuContextCell c = nullptr,
                   SurfaceRequest requete = {std::nullopt, 800, 600, false})
      : instance(std::move(inst)), cellule(c ? c : std::make_shared<std::optional<std::shared_ptr<GpuContext>>>()) {
    auto r = renderer_for_x11_window(cellule, poignee, requete, std::nullopt,
                                     [this]() -> std::expected<std::shared_ptr<gpu::Instance>, ErreurRendu> {
                                       return instance;
                                     });
    if (!r) {
      erreur = r.error().chaine();
      return;
    }
    renderer = std::move(*r);
  }
  AppareilFactice& appareil() { return static_cast<AppareilFactice&>(*(**cellule)->device); }
  gpu::factice::SurfaceFactice& surface() {
    return static_cast<gpu::factice::SurfaceFactice&>(*renderer->resources()->surface);
  }
  std::vector<std::string> journal() { return instance->journal->copie(); }

  std::shared_ptr<InstanceFactice> instance;
  GpuContextCell cellule;
  gpu::PoigneeXcb poignee{reinterpret_cast<void*>(1), 42, 0, 0};
  std::unique_ptr<GpuRenderer> renderer;
  std::string erreur;
};

std::shared_ptr<InstanceFactice> instance_de(std::vector<ReglagesAdaptateur> r) {
  return std::make_shared<InstanceFactice>(std::move(r));
}

std::vector<std::string> commencant_par(const std::vector<std::string>& lignes, const std::string& debut) {
  std::vector<std::string> r;
  for (const auto& l : lignes) {
    if (l.rfind(debut, 0) == 0) r.push_back(l);
  }
  return r;
}

TEST(CreationDuRenderer, DispositionsGlobalesPipelinesEtTamponDInstances) {
  Fenetre f(instance_de({carte()}));
  ASSERT_TRUE(f.renderer) << f.erreur;
  const auto j = f.journal();
  EXPECT_THAT(commencant_par(j, "disposition "),
              ElementsAre("disposition globals_layout", "disposition instances_layout", "disposition texture_layout"));
  EXPECT_THAT(commencant_par(j, "pipeline_rendu "),
              ElementsAre("pipeline_rendu quads vs_quad fs_quad 1", "pipeline_rendu shadows vs_shadow fs_shadow 1",
                          "pipeline_rendu path_rasterization vs_path_rasterization fs_path_rasterization 4",
                          "pipeline_rendu paths vs_path fs_path 1",
                          "pipeline_rendu underlines vs_underline fs_underline 1",
                          "pipeline_rendu mono_sprites vs_mono_sprite fs_mono_sprite 1",
                          "pipeline_rendu subpixel_sprites vs_subpixel_sprite fs_subpixel_sprite 1",
                          "pipeline_rendu poly_sprites vs_poly_sprite fs_poly_sprite 1"));
  EXPECT_THAT(j, Contains("tampon globals_buffer 544"));
  EXPECT_THAT(j, Contains("tampon instance_buffer 2097152"));
  EXPECT_THAT(j, Contains("groupe_liaisons globals_bind_group 0:globals_buffer[0,16) 1:globals_buffer[512,544)"));
  EXPECT_THAT(j, Contains("groupe_liaisons path_globals_bind_group 0:globals_buffer[256,272) "
                          "1:globals_buffer[512,544)"));
  // The context's configuration test configured the surface: not again.
  EXPECT_EQ(f.instance->surfaces[0]->configurations.size(), 1u);
  auto* r = f.renderer->resources();
  EXPECT_EQ(r->instances->max_instance_capacity(), 134217728u);
  EXPECT_EQ(r->instances->instance_alignment(), 256u);
  EXPECT_EQ(r->grayscale_enhanced_contrast, 1.0f);
  auto d = f.renderer->gpu_description();
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->device_name, "Carte");
  EXPECT_FALSE(d->is_software_emulated);
}

TEST(CreationDuRenderer, AlignementDe16EtEchantillonnageDesChemins) {
  struct Cas {
    std::uint32_t echantillonnages;
    std::uint32_t attendu;
  };
  for (auto c : {Cas{1 | 4, 4}, Cas{1 | 2, 2}, Cas{1, 1}, Cas{1 | 2 | 4 | 8, 4}}) {
    auto r = carte();
    r.limites.min_uniform_buffer_offset_alignment = 16;
    r.echantillonnages = c.echantillonnages;
    Fenetre f(instance_de({r}));
    ASSERT_TRUE(f.renderer) << f.erreur;
    EXPECT_EQ(f.renderer->resources()->path_sample_count, c.attendu);
    EXPECT_EQ(f.renderer->resources()->path_globals_offset, 16u);
    EXPECT_EQ(f.renderer->resources()->gamma_offset, 32u);
    EXPECT_THAT(f.journal(), Contains("tampon globals_buffer 64"));
  }
}

TEST(CreationDuRenderer, SansLaFonctionDoubleSourcePasDePipelineSousPixel) {
  auto instance = instance_de({carte()});
  auto surface = instance->creer_surface(gpu::PoigneeXcb{}).value();
  auto contexte = GpuContext::create(instance, *surface, {std::nullopt, 100, 100, false}, std::nullopt, false,
                                     std::nullopt).value();
  // A device opened without the feature under a context that claims it.
  contexte->device = instance->liste[0]->demander_appareil({}).value();
  contexte->queue = contexte->device->file();
  essai::CaptureJournal capture;
  auto ressources = create_gpu_resources(*contexte, surface, gpu::FormatTexture::bgra8_unorm,
                                         gpu::ModeAlpha::opaque, nullptr);
  EXPECT_EQ(ressources->pipelines.subpixel_sprites, nullptr);
  EXPECT_THAT(capture.messages(),
              Contains("BUG: dual_source_blending flag is true but device does not have DUAL_SOURCE_BLENDING "
                       "enabled (device features: (none)). Falling back to mono text rendering. Please report this "
                       "problem to the Orvath project."));
}

TEST(ReglagesDuTexte, GammaEtContrastesDepuisLEnvironnement) {
  struct Cas {
    std::optional<std::string> gamma, gris, sous_pixel;
    float rang, attendu_gris, attendu_sous_pixel;
  };
  const Cas cas[] = {
      {std::nullopt, std::nullopt, std::nullopt, 1.8f, 1.0f, 0.5f},
      {"0.5", "-2", "7.5", 1.0f, 0.0f, 7.5f},
      {"3", "nan", "abc", 2.2f, 0.0f, 0.5f},
      {"1.84", "", "+2", 1.8f, 1.0f, 2.0f},
      {"1.85", "\xff", "1e1", 1.9f, 1.0f, 10.0f},
      {"abc", "0", " 1", 1.8f, 0.0f, 0.5f},
      {"NaN", std::nullopt, std::nullopt, 1.0f, 1.0f, 0.5f},
  };
  for (const auto& c : cas) {
    auto t = read_text_settings([&](const char* nom) -> std::optional<std::string> {
      if (std::string(nom) == text_gamma_variable) return c.gamma;
      if (std::string(nom) == grayscale_contrast_variable) return c.gris;
      return c.sous_pixel;
    });
    EXPECT_FLOAT_EQ(t.gamma, c.rang) << c.gamma.value_or("-");
    EXPECT_EQ(t.gamma_ratios, gamma_ratios_for(c.rang));
    EXPECT_FLOAT_EQ(t.grayscale_enhanced_contrast, c.attendu_gris) << c.gris.value_or("-");
    EXPECT_FLOAT_EQ(t.subpixel_enhanced_contrast, c.attendu_sous_pixel) << c.sous_pixel.value_or("-");
  }
  // The stored row times the lane factors.
  const auto r = gamma_ratios_for(1.8f);
  EXPECT_NEAR(r[0], 0.1469f / 4 * 4.031434f, 1e-6);
  EXPECT_NEAR(r[1], -0.8911f / 4 * 4.015686f, 1e-6);
  EXPECT_EQ(gamma_ratios_for(1.0f), (std::array<float, 4>{}));
}

std::shared_ptr<AppareilFactice> appareil_avec(std::uint64_t stockage, std::uint32_t alignement = 256) {
  ReglagesAdaptateur r = carte();
  static std::vector<std::shared_ptr<InstanceFactice>> gardees;
  gpu::DescripteurAppareil d;
  d.limites.max_storage_buffer_binding_size = stockage;
  d.limites.max_buffer_size = 268435456;
  d.limites.min_storage_buffer_offset_alignment = alignement;
  auto instance = instance_de({r});
  gardees.push_back(instance);
  return std::static_pointer_cast<AppareilFactice>(instance->liste[0]->demander_appareil(d).value());
}

TEST(TamponDInstances, CapacitesInitialesEtMaximales) {
  struct Cas {
    std::uint64_t limite, initiale, maximum;
  };
  for (auto c : {Cas{134217728, 2097152, 134217728}, Cas{1048576, 1048576, 1048576},
                 Cas{1ull << 31, 2097152, 268435456}}) {
    auto a = appareil_avec(c.limite);
    InstanceStore s(*a);
    EXPECT_EQ(s.instance_capacity(), c.initiale);
    EXPECT_EQ(s.max_instance_capacity(), c.maximum);
  }
}

TEST(TamponDInstances, PlacementAligneEtCroissanceSansCopie) {
  auto a = appareil_avec(134217728);
  InstanceStore s(*a);
  auto file = a->file();
  s.begin_frame();
  std::vector<std::uint8_t> vide;
  // An empty scene batch still takes 16 bytes at offset 0.
  auto quads = s.place_batch(*a, *file, vide, 0, 160, true).value();
  EXPECT_EQ(quads.offset, 0u);
  EXPECT_EQ(quads.size, 16u);
  std::vector<std::uint8_t> ombres(2097000 - 256, 7);
  auto o = s.place_batch(*a, *file, ombres, ombres.size() / 8, 8, true).value();
  EXPECT_EQ(o.offset, 256u);
  std::vector<std::uint8_t> soulignements(64000, 9);
  essai::CaptureJournal capture;
  auto u = s.place_batch(*a, *file, soulignements, 1000, 64, true).value();
  EXPECT_EQ(u.offset, 0u);
  EXPECT_EQ(s.instance_capacity(), 4194304u);
  EXPECT_NE(u.buffer, o.buffer) << "the earlier batch keeps the old buffer";
  EXPECT_THAT(capture.messages(), ElementsAre("instance data grown from 2097152 to 4194304"));
  auto contenu = u.buffer->lire(0, 64000).value();
  EXPECT_EQ(contenu, soulignements);
}

TEST(TamponDInstances, AuDelaDuMaximumLaFrameEchoue) {
  auto a = appareil_avec(134217728);
  InstanceStore s(*a);
  auto file = a->file();
  s.begin_frame();
  const std::uint64_t trop = 134217728 + 160;
  auto e = s.grow_instance_buffer(*a, trop);
  ASSERT_FALSE(e.has_value());
  EXPECT_EQ(e.error().message, "instance data needs 134217888 bytes, above the maximum of 134217728");
  // Already at the maximum, a batch that would fit alone but not after the others.
  while (s.instance_capacity() < s.max_instance_capacity()) ASSERT_TRUE(s.grow_instance_buffer(*a, 1).has_value());
  std::vector<std::uint8_t> gros(134217728 - 1048576 + 256, 1);
  ASSERT_TRUE(s.place_batch(*a, *file, gros, gros.size() / 16, 16, true).has_value());
  std::vector<std::uint8_t> mio(1048576, 2);
  auto f = s.place_batch(*a, *file, mio, mio.size() / 16, 16, true);
  ASSERT_FALSE(f.has_value());
  EXPECT_EQ(f.error().message, "frame instance data exceeds the 134217728-byte maximum");
}

Scene scene_de_quads(std::size_t n) {
  Scene s;
  s.quads.resize(n, essai::fond());
  s.batches.push_back({PrimitiveKind::quads, 0, static_cast<std::uint32_t>(n), {}});
  return s;
}

TEST(DessinDUneImage, UneSceneQuiDepasseLeTamponLeFaitGrandir) {
  Fenetre f(instance_de({carte()}));
  ASSERT_TRUE(f.renderer) << f.erreur;
  f.renderer->draw(scene_de_quads(20000));   // 3.2 MB of quads
  EXPECT_EQ(f.renderer->resources()->instances->instance_capacity(), 4194304u);
  EXPECT_THAT(f.journal(), Contains("tampon instance_buffer 4194304"));
  EXPECT_THAT(f.journal(), Contains("dessin 0 4 0 20000"));
  EXPECT_EQ(f.surface().presentations, 1u);
}

TEST(DessinDUneImage, UneSceneTropGrandeNEstPasPresentee) {
  Fenetre f(instance_de({carte()}));
  ASSERT_TRUE(f.renderer) << f.erreur;
  // The store of a device whose storage bindings stop at 1 MiB.
  f.renderer->resources()->instances = std::make_unique<InstanceStore>(*appareil_avec(1048576));
  essai::CaptureJournal capture;
  f.renderer->draw(scene_de_quads(7000));
  EXPECT_EQ(f.surface().presentations, 0u);
  EXPECT_EQ(f.surface().rendues, 1u);
  EXPECT_THAT(capture.messages(),
              Contains("scene too large: 0 paths, 0 shadows, 7000 quads, 0 underlines, 0 monochrome sprites, 0 "
                       "subpixel sprites, 0 polychrome sprites: instance data needs 1120000 bytes, above the maximum "
                       "of 1048576"));
}

TEST(DessinDUneImage, SixErreursDeSuiteDeclenchentLaReprise) {
  Fenetre f(instance_de({carte()}));
  ASSERT_TRUE(f.renderer) << f.erreur;
  essai::CaptureJournal capture;
  for (int i = 1; i <= 6; ++i) {
    f.appareil().injecter_erreur({gpu::TypeErreur::validation, "erreur " + std::to_string(i)});
    f.renderer->draw(Scene{});
  }
  EXPECT_EQ(f.surface().presentations, 5u);
  EXPECT_TRUE(f.renderer->take_needs_another_frame());
  EXPECT_FALSE(f.renderer->take_needs_another_frame());
  EXPECT_EQ(f.renderer->consecutive_failures(), 0u);
  EXPECT_EQ(f.renderer->resources()->path_intermediate_texture, nullptr);
  auto m = capture.messages();
  for (int i = 1; i <= 6; ++i) {
    EXPECT_THAT(m, Contains(fmt::format("GPU error during frame (failure {} of 10): erreur {}", i, i)));
  }
  f.renderer->draw(Scene{});
  EXPECT_EQ(f.surface().presentations, 6u);
  EXPECT_EQ(f.renderer->consecutive_failures(), 0u);
}

TEST(DessinDUneImage, IssuesDeLAcquisition) {
  using E = gpu::EtatAcquisition;
  struct Cas {
    E etat;
    std::size_t configurations_en_plus;
    std::size_t rendues;
  };
  for (auto c : {Cas{E::sous_optimale, 1, 1}, Cas{E::delai_depasse, 0, 0}, Cas{E::occultee, 0, 0},
                 Cas{E::perimee, 1, 0}, Cas{E::perdue, 1, 0}}) {
    Fenetre f(instance_de({carte()}));
    ASSERT_TRUE(f.renderer) << f.erreur;
    auto& s = f.surface();
    const auto avant = s.configurations.size();
    s.acquisitions.push_back(c.etat);
    f.renderer->draw(Scene{});
    EXPECT_EQ(s.presentations, 0u);
    EXPECT_EQ(s.configurations.size(), avant + c.configurations_en_plus);
    EXPECT_EQ(s.rendues, c.rendues);
    f.renderer->draw(Scene{});
    EXPECT_EQ(s.presentations, 1u) << "the next frame draws";
  }
  Fenetre f(instance_de({carte()}));
  f.surface().acquisitions.push_back(E::erreur_validation);
  essai::CaptureJournal capture;
  f.renderer->draw(Scene{});
  f.renderer->draw(Scene{});
  EXPECT_THAT(capture.messages(),
              ElementsAre("GPU error during frame (failure 1 of 10): Surface texture validation error"));
  EXPECT_EQ(f.surface().presentations, 1u);
}

TEST(DessinDUneImage, TailleNulleRefusee) {
  Fenetre f(instance_de({carte()}));
  auto* r = f.renderer->resources();
  auto texture = r->device->creer_texture({"cible", {1, 1, 1}, 1, 1, gpu::FormatTexture::bgra8_unorm,
                                           gpu::usage_texture::attachement_rendu});
  auto e = render_scene(*r, Scene{}, texture->creer_vue(), 0, 600, false);
  ASSERT_FALSE(e.has_value());
  EXPECT_EQ(e.error().message, "invalid render target size: Size { 0 px (device) × 600 px (device) }");
  auto g = render_scene(*r, Scene{}, texture->creer_vue(), 9000, 10, false);
  ASSERT_FALSE(g.has_value());
  EXPECT_EQ(g.error().message,
            "render target size Size { 9000 px (device) × 10 px (device) } exceeds maximum texture dimension 8192");
}

TEST(DessinDUneImage, CheminsDUnMemeOrdreUnSpriteChacunSinonUnSeul) {
  for (bool meme_ordre : {true, false}) {
    Fenetre f(instance_de({carte()}));
    Scene s;
    for (std::uint32_t i = 0; i < 2; ++i) {
      Path p;
      p.order = meme_ordre ? 3 : i;
      p.bounds = essai::bornes(10.0f * i, 0, 10, 10);
      p.content_mask = essai::bornes(0, 0, 100, 100);
      p.vertices = {{{0, 0}, {0, 1}}, {{10, 0}, {0, 1}}, {{0, 10}, {0, 1}}};
      s.paths.push_back(p);
    }
    s.batches.push_back({PrimitiveKind::paths, 0, 2, {}});
    f.instance->journal->vider();
    f.renderer->draw(s);
    const auto j = f.journal();
    auto it = std::find(j.begin(), j.end(), "pipeline paths");
    ASSERT_NE(it, j.end());
    EXPECT_THAT(j, Contains("passe path_rasterization_pass effacer path_msaa -> path_intermediate"));
    EXPECT_THAT(j, Contains("dessin 0 6 0 1"));
    EXPECT_THAT(j, Contains(meme_ordre ? "dessin 0 4 0 2" : "dessin 0 4 0 1"));
    EXPECT_THAT(j, Contains("passe main_pass_continued charger surface_texture"));
  }
}

TEST(DessinDUneImage, SpritesSousPixelSansPipelineDessinesEnMonochrome) {
  auto r = carte();
  r.fonctionnalites = {};
  Fenetre f(instance_de({r}));
  ASSERT_TRUE(f.renderer) << f.erreur;
  EXPECT_EQ(f.renderer->resources()->pipelines.subpixel_sprites, nullptr);
  auto scenes = essai::scenes_de_reference();
  auto sprites = std::find_if(scenes.begin(), scenes.end(), [](auto& s) { return s.nom == "sprites"; });
  Scene s = sprites->construire(*f.renderer->atlas());
  f.instance->journal->vider();
  f.renderer->draw(s);
  const auto j = f.journal();
  EXPECT_THAT(j, Not(Contains("pipeline subpixel_sprites")));
  EXPECT_EQ(std::count(j.begin(), j.end(), "pipeline mono_sprites"), 2);
  EXPECT_EQ(std::count(j.begin(), j.end(), "groupe_liaisons atlas_texture_bind_group 0:monochrome_0 1:atlas_sampler"),
            0) << "labels are the atlas's own";
}

TEST(DessinDUneImage, UnSpriteDontLaTextureADisparuNeDessineRien) {
  Fenetre f(instance_de({carte()}));
  Scene s;
  MonochromeSprite m;
  m.tile.texture_id = {5, 0};
  s.monochrome_sprites.push_back(m);
  s.batches.push_back({PrimitiveKind::monochrome_sprites, 0, 1, {5, 0}});
  f.instance->journal->vider();
  f.renderer->draw(s);
  EXPECT_THAT(f.journal(), Not(Contains("pipeline mono_sprites")));
  EXPECT_EQ(f.surface().presentations, 1u);
}

TEST(RedimensionnementEtTransparence, SuiventLaFenetre) {
  Fenetre f(instance_de({carte()}));
  f.instance->journal->vider();
  f.renderer->resize(800, 600);
  EXPECT_THAT(f.journal(), Not(Contains("attente")));
  f.renderer->draw(Scene{});
  ASSERT_NE(f.renderer->resources()->path_intermediate_texture, nullptr);
  f.renderer->resize(1024, 700);
  EXPECT_THAT(f.journal(), Contains("attente"));
  EXPECT_THAT(f.journal(), Contains("configuration 1024x700 Bgra8Unorm"));
  EXPECT_EQ(f.renderer->resources()->path_intermediate_texture, nullptr);
  {
    essai::CaptureJournal capture;
    f.renderer->resize(20000, 600);
    EXPECT_EQ(f.renderer->surface_configuration().largeur, 8192u);
    EXPECT_THAT(capture.messages(), ElementsAre(HasSubstr("Requested surface size (20000, 600)")));
  }
  // Held: the configuration and resources follow, the surface is left alone.
  f.renderer->set_resources_state(ResourcesState::held);
  f.instance->journal->vider();
  f.renderer->resize(640, 480);
  EXPECT_THAT(f.journal(), Contains("attente"));
  EXPECT_THAT(commencant_par(f.journal(), "configuration"), testing::IsEmpty());
  f.renderer->set_resources_state(ResourcesState::active);

  // Xvfb-like surface: transparent maps to inherit.
  f.instance->journal->vider();
  f.renderer->update_transparency(false);
  EXPECT_THAT(f.journal(), testing::IsEmpty());
  f.renderer->update_transparency(true);
  EXPECT_EQ(f.renderer->surface_configuration().mode_alpha, gpu::ModeAlpha::herite);
  EXPECT_THAT(f.journal(), Contains("pipeline_rendu quads vs_quad fs_quad 1"));
  EXPECT_THAT(f.journal(), Contains("configuration 640x480 Bgra8Unorm"));
}

TEST(RedimensionnementEtTransparence, UnEchecDAttenteEstJourniseEtIgnore) {
  Fenetre f(instance_de({carte()}));
  f.appareil().echec_attente = "délai dépassé";
  essai::CaptureJournal capture;
  f.renderer->resize(300, 200);
  EXPECT_THAT(capture.messages(), ElementsAre("Failed to poll device during resize: délai dépassé"));
  EXPECT_EQ(f.renderer->surface_configuration().largeur, 300u);
}

TEST(RepriseApresPerte, DeuxFenetresRepartentAvecUnSeulNouveauContexte) {
  auto instance = instance_de({carte()});
  Fenetre a(instance);
  Fenetre b(instance, a.cellule, {std::nullopt, 640, 480, false});
  ASSERT_TRUE(a.renderer && b.renderer) << a.erreur << b.erreur;
  auto ancien = *a.cellule;
  a.appareil().perdre(gpu::RaisonPerte::inconnue, "réinitialisation");
  ASSERT_TRUE(a.renderer->device_lost());
  ASSERT_TRUE(b.renderer->device_lost());
  std::vector<std::chrono::milliseconds> attentes;
  RecoveryEnvironment env{[&]() -> std::expected<std::shared_ptr<gpu::Instance>, ErreurRendu> { return instance; },
                          [&](std::chrono::milliseconds d) { attentes.push_back(d); }};
  essai::CaptureJournal capture;
  ASSERT_TRUE(a.renderer->recover(a.poignee, env).has_value());
  ASSERT_TRUE(b.renderer->recover(b.poignee, env).has_value());
  EXPECT_THAT(attentes, ElementsAre(std::chrono::milliseconds(350)));
  EXPECT_EQ(capture.compter("GPU device lost, recreating context..."), 1u);
  EXPECT_EQ(capture.compter("GPU recovery complete"), 2u);
  EXPECT_NE(*a.cellule, ancien);
  EXPECT_FALSE(a.renderer->device_lost());
  EXPECT_FALSE(b.renderer->device_lost());
  EXPECT_EQ(b.renderer->surface_configuration().largeur, 640u);
  a.renderer->draw(Scene{});
  b.renderer->draw(Scene{});
  EXPECT_EQ(a.surface().presentations + b.surface().presentations, 2u);
}

TEST(RepriseApresPerte, UnSeulAdaptateurLogicielEchoueAChaqueEssai) {
  auto instance = instance_de({carte("llvmpipe", gpu::TypeAppareil::processeur)});
  Fenetre f(instance);
  ASSERT_TRUE(f.renderer) << f.erreur;
  f.appareil().perdre(gpu::RaisonPerte::inconnue, "perdu");
  int attentes = 0;
  RecoveryEnvironment env{[&]() -> std::expected<std::shared_ptr<gpu::Instance>, ErreurRendu> { return instance; },
                          [&](std::chrono::milliseconds) { ++attentes; }};
  for (int essai_ = 0; essai_ < 2; ++essai_) {
    auto r = f.renderer->recover(f.poignee, env);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message, "No GPU adapter found that can configure the display surface");
  }
  EXPECT_EQ(attentes, 2);
  EXPECT_FALSE(f.cellule->has_value());
  EXPECT_EQ(f.renderer->gpu_description(), std::nullopt);
  f.renderer->draw(Scene{});   // nothing to draw with, nothing happens
}

TEST(RepriseApresPerte, UnAppareilDetruitNeDeclenchePasDeReprise) {
  Fenetre f(instance_de({carte()}));
  f.appareil().detruire();
  EXPECT_FALSE(f.renderer->device_lost());
}

TEST(FenetreX11, UnIdentifiantNulEstRefuse) {
  auto cellule = std::make_shared<std::optional<std::shared_ptr<GpuContext>>>();
  essai::CaptureJournal capture;
  auto r = renderer_for_x11_window(cellule, gpu::PoigneeXcb{}, {}, std::nullopt,
                                   []() -> std::expected<std::shared_ptr<gpu::Instance>, ErreurRendu> {
                                     return std::unexpected(ErreurRendu{"ne doit pas servir", {}});
                                   });
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message, "Failed to get window handle: the underlying handle is not available");
  EXPECT_THAT(capture.messages(), ElementsAre("RawWindow.window_id zero when getting window handle."));
}

}  // namespace
}  // namespace orvath::kit::rendu_gpu
