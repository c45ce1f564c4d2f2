// A frame drawn by a window's renderer under the X server shows exactly
// what the same scene gives offscreen.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "cadriciel/gpu/tests/soutien/capture_x11.hpp"
#include "cadriciel/gpu/tests/soutien/image_essai.hpp"
#include "cadriciel/gpu/tests/soutien/vulkan_essai.hpp"
#include "cadriciel/gpu/vulkan/instance_vulkan.hpp"
#include "kit/correctifs/rendu_gpu/gpu_renderer.hpp"
#include "kit/correctifs/rendu_gpu/peripherique_gpu.hpp"
#include "kit/correctifs/rendu_gpu/tests/scenes_essai.hpp"
#include "tests/soutien/absent.hpp"

namespace orvath::kit::rendu_gpu {
namespace {

using cadriciel::gpu::essai::Image;

std::optional<Image> capture(xcb_connection_t* c, xcb_window_t w, std::uint32_t largeur, std::uint32_t hauteur) {
  return cadriciel::gpu::essai::capturer_x11(c, w, 0, 0, largeur, hauteur);
}

TEST(FenetreDuRenderer, LaFenetreMontreLaSceneCommeHorsEcran) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "DISPLAY n'est pas défini: ce test dessine dans une fenêtre X";
  auto messages = std::make_shared<cadriciel::gpu::essai::Messages>();
  gpu::OptionsVulkan options;
  options.validation = true;
  options.sur_message_validation = [messages](const std::string& m) { messages->ajouter(m); };
  auto instance = gpu::creer_instance_vulkan(options);
  if (!instance || (*instance)->adaptateurs().empty()) ORVATH_ABSENT() << "pas d'adaptateur Vulkan";

  // A loaded server may refuse a connection for a moment: try for a while.
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  for (int essai = 0; essai < 50 && xcb_connection_has_error(c); ++essai) {
    xcb_disconnect(c);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    c = xcb_connect(nullptr, nullptr);
  }
  ASSERT_FALSE(xcb_connection_has_error(c)) << "connexion au serveur X impossible";
  const xcb_screen_t* ecran = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t w = xcb_generate_id(c);
  const std::uint32_t valeurs[] = {ecran->black_pixel, 1};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, w, ecran->root, 0, 0, essai::largeur_scene, essai::hauteur_scene, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, ecran->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                    valeurs);
  xcb_map_window(c, w);
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

  std::optional<Image> vue, hors_ecran;
  {
    auto cellule = std::make_shared<std::optional<std::shared_ptr<GpuContext>>>();
    auto renderer = renderer_for_x11_window(
        cellule, gpu::PoigneeXcb{c, w, 0, 0}, {std::nullopt, essai::largeur_scene, essai::hauteur_scene, false},
        std::nullopt, [&]() -> std::expected<std::shared_ptr<gpu::Instance>, ErreurRendu> { return *instance; });
    ASSERT_TRUE(renderer.has_value()) << renderer.error().chaine();
    auto scenes = essai::scenes_de_reference();
    auto choisie = std::find_if(scenes.begin(), scenes.end(), [](auto& s) { return s.nom == "quads_coins_bordures"; });
    const Scene scene = choisie->construire(*(*renderer)->atlas());
    (*renderer)->draw(scene);
    auto& contexte = **cellule;
    ASSERT_TRUE(contexte->device->attendre().has_value());

    auto ressources = create_gpu_resources(*contexte, nullptr, (*renderer)->surface_configuration().format,
                                           gpu::ModeAlpha::opaque, (*renderer)->atlas());
    auto cible = contexte->device->creer_texture(
        {"cible", {essai::largeur_scene, essai::hauteur_scene, 1}, 1, 1, (*renderer)->surface_configuration().format,
         gpu::usage_texture::attachement_rendu | gpu::usage_texture::copie_source});
    ASSERT_TRUE(render_scene(*ressources, scene, cible->creer_vue(), essai::largeur_scene, essai::hauteur_scene,
                             false).has_value());
    hors_ecran = cadriciel::gpu::essai::lire_texture(*contexte->device, cible);
    ASSERT_TRUE(hors_ecran.has_value());
    for (std::size_t i = 3; i < hors_ecran->rgba.size(); i += 4) hors_ecran->rgba[i] = 255;
    // Tests beside this one draw their own windows on the same display; one
    // that covered this window took its pixels, so each try raises the
    // window and draws again.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (bool premier = true; !(vue && *vue == *hors_ecran) && std::chrono::steady_clock::now() < limite;
         premier = false) {
      if (!premier) {
        const std::uint32_t au_dessus = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c, w, XCB_CONFIG_WINDOW_STACK_MODE, &au_dessus);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        (*renderer)->draw(scene);
        ASSERT_TRUE(contexte->device->attendre().has_value());
      }
      for (int i = 0; i < 10; ++i) {
        vue = capture(c, w, essai::largeur_scene, essai::hauteur_scene);
        if (vue && *vue == *hors_ecran) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
  }
  instance->reset();
  xcb_destroy_window(c, w);
  xcb_disconnect(c);
  ASSERT_TRUE(vue.has_value());
  EXPECT_TRUE(*vue == *hors_ecran) << "la fenêtre ne montre pas l'image hors écran";
  EXPECT_THAT(messages->copie(), testing::IsEmpty());
}

}  // namespace
}  // namespace orvath::kit::rendu_gpu
