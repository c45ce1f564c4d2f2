// The GPU context on fake adapters: ranking, the configuration test of
// each adapter, what it logs, and the health record its callbacks write.

#include "kit/correctifs/rendu_gpu/gpu_context.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "cadriciel/gpu/factice/instance_factice.hpp"
#include "kit/correctifs/rendu_gpu/tests/capture_journal.hpp"

namespace orvath::kit::rendu_gpu {
namespace {

using gpu::factice::InstanceFactice;
using gpu::factice::ReglagesAdaptateur;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using T = gpu::TypeAppareil;
using M = gpu::Moteur;

ReglagesAdaptateur adaptateur(std::string nom, std::uint32_t fournisseur, std::uint32_t peripherique, T type,
                              M moteur = M::vulkan) {
  ReglagesAdaptateur r;
  r.description = {std::move(nom), fournisseur, peripherique, type, moteur, "pilote", "1"};
  r.limites.min_uniform_buffer_offset_alignment = 256;
  r.limites.min_storage_buffer_offset_alignment = 256;
  r.fonctionnalites.ajouter(gpu::Fonctionnalite::melange_double_source);
  return r;
}

struct Creation {
  explicit Creation(std::vector<ReglagesAdaptateur> adaptateurs)
      : instance(std::make_shared<InstanceFactice>(std::move(adaptateurs))),
        surface(instance->creer_surface(gpu::PoigneeXcb{}).value()) {}
  std::expected<std::shared_ptr<GpuContext>, ErreurRendu> creer(bool skip_software = false,
                                                               std::optional<std::uint16_t> o = std::nullopt,
                                                               std::optional<CompositorGpuHint> h = std::nullopt) {
    return GpuContext::create(instance, *surface, {std::nullopt, 800, 600, false}, h, skip_software, o);
  }
  std::shared_ptr<InstanceFactice> instance;
  std::shared_ptr<gpu::Surface> surface;
};

TEST(IdentifiantPci, QuatreChiffresHexadecimauxApresRognageEtPrefixe) {
  struct Cas {
    std::string texte;
    std::optional<std::uint16_t> attendu;
  };
  const Cas cas[] = {
      {" \t0X10DE\n", 0x10de}, {"10de", 0x10de}, {"0x10de", 0x10de}, {"\u00a00x10de\u3000", 0x10de},
      {"", std::nullopt},      {"10d", std::nullopt}, {"10de0", std::nullopt}, {"0x+10d", std::nullopt},
      {"10dg", std::nullopt},  {"0x0x10", std::nullopt}, {"1 de", std::nullopt},
  };
  for (const auto& c : cas) {
    auto r = parse_pci_digits(c.texte);
    if (c.attendu) {
      EXPECT_EQ(r.value(), *c.attendu) << c.texte;
    } else {
      ASSERT_FALSE(r.has_value()) << c.texte;
      EXPECT_EQ(r.error(), "Expected a 4 digit PCI ID in hexadecimal format");
    }
  }
}

TEST(IdentifiantPci, UneValeurIllisibleEstJourniseeEtIgnoree) {
  essai::CaptureJournal capture;
  EXPECT_EQ(parse_pci_id(std::string("\xff\xfe")), std::nullopt);
  EXPECT_EQ(parse_pci_id(std::string("12")), std::nullopt);
  EXPECT_EQ(parse_pci_id(std::nullopt), std::nullopt);
  EXPECT_EQ(parse_pci_id(std::string("abcd")), 0xabcd);
  EXPECT_THAT(capture.messages(),
              ElementsAre("Failed to read value of `ORVATH_GPU_DEVICE_ID` environment variable",
                          "Failed to parse device ID from `ORVATH_GPU_DEVICE_ID` environment variable: Expected a "
                          "4 digit PCI ID in hexadecimal format"));
}

TEST(RangDesAdaptateurs, TypePuisMoteurPuisSurchargePuisCompositeur) {
  struct Cas {
    const char* quoi;
    std::vector<ReglagesAdaptateur> adaptateurs;
    std::optional<std::uint16_t> surcharge;
    std::optional<CompositorGpuHint> compositeur;
    std::vector<std::string> ordre;
  };
  const Cas cas[] = {
      {"discret avant intégré",
       {adaptateur("integre", 0x8086, 0x46a6, T::integre), adaptateur("discret", 0x10de, 0x2684, T::discret)},
       std::nullopt, std::nullopt, {"discret", "integre"}},
      {"Vulkan avant GL à type égal",
       {adaptateur("gl", 1, 2, T::discret, M::gl), adaptateur("vk", 1, 2, T::discret)},
       std::nullopt, std::nullopt, {"vk", "gl"}},
      {"le type pèse plus que le moteur",
       {adaptateur("vk-integre", 1, 2, T::integre), adaptateur("gl-discret", 1, 3, T::discret, M::gl)},
       std::nullopt, std::nullopt, {"gl-discret", "vk-integre"}},
      {"clés égales: ordre d'énumération",
       {adaptateur("a", 1, 2, T::autre), adaptateur("b", 1, 2, T::autre), adaptateur("c", 1, 2, T::virtuel),
        adaptateur("d", 1, 2, T::processeur)},
       std::nullopt, std::nullopt, {"a", "b", "c", "d"}},
      {"le compositeur remonte son GPU",
       {adaptateur("discret", 0x10de, 0x2684, T::discret), adaptateur("integre", 0x8086, 0x46a6, T::integre)},
       std::nullopt, CompositorGpuHint{0x8086, 0x46a6}, {"integre", "discret"}},
      {"la surcharge passe avant le compositeur",
       {adaptateur("discret", 0x10de, 0x2684, T::discret), adaptateur("integre", 0x8086, 0x46a6, T::integre),
        adaptateur("autre", 0x1002, 0x73bf, T::processeur)},
       0x73bf, CompositorGpuHint{0x8086, 0x46a6}, {"autre", "integre", "discret"}},
      {"un identifiant 0 ne correspond jamais",
       {adaptateur("discret", 0x10de, 0x2684, T::discret), adaptateur("zero", 0, 0, T::integre)},
       0x0000, CompositorGpuHint{0, 0}, {"discret", "zero"}},
      {"une surcharge sans adaptateur ne change rien",
       {adaptateur("integre", 0x8086, 0x46a6, T::integre), adaptateur("discret", 0x10de, 0x2684, T::discret)},
       0x1234, std::nullopt, {"discret", "integre"}},
  };
  for (const auto& c : cas) {
    std::vector<ReglagesAdaptateur> liste = c.adaptateurs;
    std::stable_sort(liste.begin(), liste.end(), [&](const auto& a, const auto& b) {
      return adapter_rank(a.description, c.surcharge, c.compositeur) <
             adapter_rank(b.description, c.surcharge, c.compositeur);
    });
    std::vector<std::string> ordre;
    for (const auto& a : liste) ordre.push_back(a.description.nom);
    EXPECT_EQ(ordre, c.ordre) << c.quoi;
  }
}

TEST(CreationDuContexte, EssaieLesAdaptateursDansLOrdreEtJournalise) {
  auto sans_format = adaptateur("Carte A", 0x10de, 0x2684, T::discret);
  sans_format.capacites.formats.clear();
  auto b = adaptateur("Carte B", 0x8086, 0x46a6, T::integre);
  Creation c({b, sans_format});
  essai::CaptureJournal capture;
  auto contexte = c.creer(false, 0x46a6);
  ASSERT_TRUE(contexte.has_value()) << contexte.error().chaine();
  EXPECT_EQ((*contexte)->adapter->description().nom, "Carte B");
  EXPECT_EQ((*contexte)->color_atlas_format, gpu::FormatTexture::bgra8_unorm);
  EXPECT_TRUE((*contexte)->dual_source_blending);
  EXPECT_EQ((*contexte)->backend, M::vulkan);
  EXPECT_THAT(capture.messages(),
              ElementsAre("Filtering GPU adapters by ORVATH_GPU_DEVICE_ID=0x46a6", "Found 2 GPU adapter(s):",
                          "  - Carte B (vendor=0x8086, device=0x46a6, backend=Vulkan, type=IntegratedGpu)",
                          "  - Carte A (vendor=0x10de, device=0x2684, backend=Vulkan, type=DiscreteGpu)",
                          "Testing adapter: Carte B (Vulkan)...",
                          "Selected GPU (passed configuration test): Carte B (Vulkan)",
                          "Selected GPU adapter: Carte B (Vulkan)"));
  // The configuration test left the surface configured with the device.
  auto* surface = c.instance->surfaces[0].get();
  ASSERT_EQ(surface->configurations.size(), 1u);
  EXPECT_EQ(surface->configurations[0].largeur, 800u);
  // The device got the limits of the table.
  auto* appareil = static_cast<gpu::factice::AppareilFactice*>((*contexte)->device.get());
  EXPECT_EQ(appareil->descripteur().limites.max_storage_buffer_binding_size, 134217728u);
  EXPECT_EQ(appareil->descripteur().limites.max_uniform_buffer_binding_size, 16384u);
  EXPECT_EQ(appareil->descripteur().limites.min_uniform_buffer_offset_alignment, 256u);
  EXPECT_TRUE(appareil->descripteur().fonctionnalites.contient(gpu::Fonctionnalite::melange_double_source));
}

TEST(CreationDuContexte, UnEchecParEtapeFaitPasserAuSuivant) {
  struct Cas {
    const char* quoi;
    std::function<void(ReglagesAdaptateur&)> abimer;
    std::string echec;
  };
  const Cas cas[] = {
      {"sans format", [](auto& r) { r.capacites.formats.clear(); }, "no compatible surface formats"},
      {"sans mode alpha", [](auto& r) { r.capacites.modes_alpha.clear(); }, "no compatible alpha modes"},
      {"appareil refusé", [](auto& r) { r.refus_appareil = "plus de mémoire"; },
       "orvath-gpu could not create the device: plus de mémoire"},
      {"configuration refusée", [](auto& r) { r.erreur_configuration = "format refusé"; },
       "surface configuration failed: format refusé"},
      {"aucun format d'atlas",
       [](auto& r) {
         r.usages[gpu::FormatTexture::bgra8_unorm] = gpu::usage_texture::liaison_texture;
         r.usages[gpu::FormatTexture::rgba8_unorm] = gpu::usage_texture::copie_destination;
       },
       "Adapter Mauvaise (Vulkan, device=0x0001) does not support a usable color atlas texture format with usages "
       "COPY_DST | TEXTURE_BINDING. Bgra8Unorm allowed usages: TEXTURE_BINDING; Rgba8Unorm allowed usages: "
       "COPY_DST."},
  };
  for (const auto& cas_ : cas) {
    auto mauvaise = adaptateur("Mauvaise", 0x10de, 0x0001, T::discret);
    cas_.abimer(mauvaise);
    Creation c({mauvaise, adaptateur("Bonne", 0x8086, 2, T::integre)});
    essai::CaptureJournal capture;
    auto contexte = c.creer();
    ASSERT_TRUE(contexte.has_value()) << cas_.quoi;
    EXPECT_EQ((*contexte)->adapter->description().nom, "Bonne") << cas_.quoi;
    EXPECT_THAT(capture.messages(), Contains("  Adapter Mauvaise (Vulkan) failed: " + cas_.echec + ", trying next..."))
        << cas_.quoi;
  }
}

TEST(CreationDuContexte, AtlasEnRgbaQuandBgraNeSePreteNiALaCopieNiALEchantillonnage) {
  auto r = adaptateur("Carte", 1, 2, T::discret);
  r.usages[gpu::FormatTexture::bgra8_unorm] = gpu::usage_texture::attachement_rendu;
  Creation c({r});
  essai::CaptureJournal capture;
  auto contexte = c.creer();
  ASSERT_TRUE(contexte.has_value());
  EXPECT_EQ((*contexte)->color_atlas_format, gpu::FormatTexture::rgba8_unorm);
  EXPECT_EQ(capture.compter("Adapter Carte (Vulkan) does not support Bgra8Unorm atlas textures with usages COPY_DST "
                            "| TEXTURE_BINDING; falling back to Rgba8Unorm atlas textures."),
            1u);
}

TEST(CreationDuContexte, SansDoubleSourceLeDrapeauEstFauxEtUnAvertissementSort) {
  auto r = adaptateur("Carte", 1, 2, T::discret);
  r.fonctionnalites = {};
  Creation c({r});
  essai::CaptureJournal capture;
  auto contexte = c.creer();
  ASSERT_TRUE(contexte.has_value());
  EXPECT_FALSE((*contexte)->dual_source_blending);
  EXPECT_EQ(capture.compter("Dual-source blending not available on this GPU. Subpixel text antialiasing will be "
                            "disabled."),
            1u);
}

TEST(CreationDuContexte, SansAdaptateurOuSansAdaptateurValable) {
  {
    Creation c({});
    EXPECT_EQ(c.creer().error().message, "No GPU adapters found");
  }
  Creation c({adaptateur("llvmpipe", 0x10005, 0, T::processeur)});
  essai::CaptureJournal capture;
  auto recuperation = c.creer(true);
  ASSERT_FALSE(recuperation.has_value());
  EXPECT_EQ(recuperation.error().message, "No GPU adapter found that can configure the display surface");
  EXPECT_THAT(capture.messages(), Contains("Skipping software renderer: llvmpipe (Vulkan)"));
  // At first creation the software adapter may serve.
  EXPECT_TRUE(c.creer(false).has_value());
}

TEST(CreationDuContexte, LesRappelsDeLAppareilEcriventLaSante) {
  Creation c({adaptateur("Carte", 1, 2, T::discret)});
  auto contexte = c.creer().value();
  auto* appareil = static_cast<gpu::factice::AppareilFactice*>(contexte->device.get());
  essai::CaptureJournal capture;
  appareil->injecter_erreur({gpu::TypeErreur::validation, "mauvais groupe"});
  appareil->injecter_erreur({gpu::TypeErreur::memoire, "n'importe quoi"});
  {
    std::lock_guard garde(contexte->health->lock);
    EXPECT_EQ(contexte->health->error_count, 2u);
    EXPECT_EQ(contexte->health->last_error, "Out of Memory");
  }
  EXPECT_FALSE(contexte->health->device_lost.load());
  appareil->perdre(gpu::RaisonPerte::inconnue, "réinitialisation");
  EXPECT_TRUE(contexte->health->device_lost.load());
  EXPECT_THAT(capture.messages(), ElementsAre("orvath-gpu device lost: reason=Unknown, message=réinitialisation"));
}

TEST(CreationDuContexte, UnAppareilDetruitNeMarquePasLaPerte) {
  Creation c({adaptateur("Carte", 1, 2, T::discret)});
  auto contexte = c.creer().value();
  essai::CaptureJournal capture;
  contexte->device->detruire();
  EXPECT_FALSE(contexte->health->device_lost.load());
  EXPECT_THAT(capture.messages(), ElementsAre("orvath-gpu device lost: reason=Destroyed, message=Device dropped."));
}

TEST(CompatibiliteDesSurfaces, UneSurfaceQueLAdaptateurNeSertPasEstRefusee) {
  auto r = adaptateur("Carte", 0x10de, 0x2684, T::discret);
  Creation c({r});
  auto contexte = c.creer().value();
  auto autre = c.instance->creer_surface(gpu::PoigneeXcb{}).value();
  EXPECT_TRUE(check_surface_compatible(*contexte, *autre).has_value());
  c.instance->liste[0]->reglages.capacites.formats.clear();
  auto erreur = check_surface_compatible(*contexte, *autre);
  ASSERT_FALSE(erreur.has_value());
  EXPECT_EQ(erreur.error().message,
            "Adapter Carte (backend=Vulkan, device=0x2684) is not compatible with the display surface for this window.");
}

TEST(GpuDuCompositeur, LuDansSysfs) {
  const auto racine = std::filesystem::temp_directory_path() / ("orvath-sysfs-" + std::to_string(::getpid()));
  const auto dossier = racine / "dev/char/226:0/device";
  std::filesystem::create_directories(dossier);
  std::ofstream(dossier / "vendor") << "0x8086\n";
  std::ofstream(dossier / "device") << "0x46a6\n";
  auto hint = compositor_gpu_from_sysfs(racine.string(), 226, 0);
  ASSERT_TRUE(hint.has_value());
  EXPECT_EQ(hint->vendor_id, 0x8086u);
  EXPECT_EQ(hint->device_id, 0x46a6u);
  EXPECT_FALSE(compositor_gpu_from_sysfs(racine.string(), 226, 1).has_value());
  std::ofstream(dossier / "device") << "pas un nombre\n";
  EXPECT_FALSE(compositor_gpu_from_sysfs(racine.string(), 226, 0).has_value());
  std::filesystem::remove_all(racine);
}

}  // namespace
}  // namespace orvath::kit::rendu_gpu
