// The renderer on a Wayland window: a private headless weston, the
// platform's window, its Vulkan surface.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "cadriciel/gpu/tests/soutien/vulkan_essai.hpp"
#include "cadriciel/gpu/vulkan/instance_vulkan.hpp"
#include "cadriciel/plateforme/wayland/plateforme_wayland.hpp"
#include "compositeur_weston.hpp"
#include "kit/correctifs/rendu_gpu/gpu_renderer.hpp"
#include "kit/correctifs/rendu_gpu/tests/scenes_essai.hpp"
#include "tests/soutien/absent.hpp"

namespace orvath::kit::rendu_gpu {
namespace {

namespace plateforme = cadriciel::plateforme;

// A transparent window's surface on weston takes premultiplied alpha (the
// compositor offers opaque and premultiplied), and frames drawn there are
// presented at the compositor's pace without a validation message.
TEST(RendererSurWayland, UneFenetreTransparenteDessineEnAlphaPremultiplie) {
  std::string pourquoi;
  auto weston = plateforme::essais::WestonPrive::demarrer(pourquoi);
  if (!weston) ORVATH_ABSENT() << "compositeur Wayland absent : " << pourquoi;
  auto messages = std::make_shared<cadriciel::gpu::essai::Messages>();
  gpu::OptionsVulkan options;
  options.validation = true;
  options.sur_message_validation = [messages](const std::string& m) { messages->ajouter(m); };
  auto instance = gpu::creer_instance_vulkan(options);
  if (!instance || (*instance)->adaptateurs().empty()) ORVATH_ABSENT() << "pas d'adaptateur Vulkan";

  auto p = plateforme::wayland::PlateformeWayland::ouvrir(weston->socket());
  ASSERT_TRUE(p) << p.error().message;
  auto& plateforme = **p;
  plateforme::OptionsDeFenetre o;
  o.taille = {essai::largeur_scene, essai::hauteur_scene};
  o.fond = plateforme::Fond::transparent;
  o.decorations = plateforme::DecorationsVoulues::client;
  auto f = plateforme.ouvrir_fenetre(o);
  ASSERT_TRUE(f) << f.error().message;
  auto& fenetre = **f;
  const auto poignees = std::get<plateforme::PoigneesWayland>(fenetre.poignees());

  int images = 0;
  {
    auto cellule = std::make_shared<std::optional<std::shared_ptr<GpuContext>>>();
    auto renderer = renderer_for_wayland_window(
        cellule, gpu::PoigneeWayland{poignees.affichage, poignees.surface},
        {std::nullopt, essai::largeur_scene, essai::hauteur_scene, true}, std::nullopt,
        [&]() -> std::expected<std::shared_ptr<gpu::Instance>, ErreurRendu> { return *instance; });
    ASSERT_TRUE(renderer.has_value()) << renderer.error().chaine();
    EXPECT_EQ((*renderer)->surface_configuration().mode_alpha, gpu::ModeAlpha::premultiplie);

    auto scenes = essai::scenes_de_reference();
    auto choisie = std::find_if(scenes.begin(), scenes.end(), [](auto& s) { return s.nom == "quads_coins_bordures"; });
    ASSERT_NE(choisie, scenes.end());
    const Scene scene = choisie->construire(*(*renderer)->atlas());
    fenetre.sur_dessin = [&] {
      ++images;
      (*renderer)->draw(scene);
      if (images < 3) fenetre.demander_image();
    };
    fenetre.demander_image();
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (images < 3 && std::chrono::steady_clock::now() < limite) plateforme.boucle().tourner(std::chrono::milliseconds(50));
    ASSERT_TRUE((**cellule)->device->attendre().has_value());
  }
  fenetre.sur_dessin = {};
  EXPECT_EQ(images, 3) << "les images ne sont pas présentées";
  EXPECT_TRUE(plateforme.connectee());
  instance->reset();
  EXPECT_THAT(messages->copie(), testing::IsEmpty());
}

}  // namespace
}  // namespace orvath::kit::rendu_gpu
