#include "kit/correctifs/rendu_gpu/tests/soutien/hors_ecran.hpp"

#include <cmath>

#include "kit/correctifs/rendu_gpu/gpu_renderer.hpp"
#include "kit/correctifs/rendu_gpu/peripherique_gpu.hpp"
#include "kit/correctifs/rendu_gpu/texte/tests/soutien/polices_d_essai.hpp"
#include "tests/soutien/absent.hpp"

namespace orvath::kit::rendu_gpu::essai {

gpu::DescripteurAppareil RenduHorsEcran::descripteur() const {
  auto d = EssaiVulkan::descripteur();
  d.limites = requested_limits(adaptateur_->limites());
  return d;
}

void RenduHorsEcran::SetUp() {
  EssaiVulkan::SetUp();
  if (IsSkipped() || HasFatalFailure()) return;
  texte_ = systeme_avec_plex();
  if (!texte_) ORVATH_ABSENT() << "polices IBM Plex absentes : lancer scripts/installer-outils";
  contexte_ = std::make_shared<GpuContext>();
  contexte_->instance = instance_;
  contexte_->adapter = adaptateur_;
  contexte_->device = appareil_;
  contexte_->queue = appareil_->file();
  contexte_->health = std::make_shared<GpuHealth>();
  atlas_ = std::make_shared<SpriteAtlas>(std::make_shared<PeripheriqueGpu>(appareil_, appareil_->file()),
                                         FormatDeTexture::bgra8_unorm, 4096);
  traducteur_ = std::make_unique<TraducteurDeScene>(texte_, atlas_);
}

void RenduHorsEcran::TearDown() {
  traducteur_.reset();
  atlas_.reset();
  contexte_.reset();
  EssaiVulkan::TearDown();
}

std::optional<cadriciel::gpu::essai::Image> RenduHorsEcran::dessiner(const cadriciel::cadre::Scene& scene,
                                                                    std::uint32_t largeur, std::uint32_t hauteur,
                                                                    float echelle) {
  const auto l = static_cast<std::uint32_t>(std::round(static_cast<float>(largeur) * echelle));
  const auto h = static_cast<std::uint32_t>(std::round(static_cast<float>(hauteur) * echelle));
  auto ressources =
      create_gpu_resources(*contexte_, nullptr, gpu::FormatTexture::bgra8_unorm, gpu::ModeAlpha::opaque, atlas_);
  auto cible = appareil_->creer_texture({"cible", {l, h, 1}, 1, 1, gpu::FormatTexture::bgra8_unorm,
                                         gpu::usage_texture::attachement_rendu | gpu::usage_texture::copie_source});
  auto r = render_scene(*ressources, traducteur_->traduire(scene, echelle), cible->creer_vue(), l, h, false);
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().chaine());
  return cadriciel::gpu::essai::lire_texture(*appareil_, cible);
}

}  // namespace orvath::kit::rendu_gpu::essai
