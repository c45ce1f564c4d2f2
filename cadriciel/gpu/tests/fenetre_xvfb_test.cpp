// The same frame drawn through a window's swapchain under the X server
// equals the offscreen one; the surface offers what the renderer expects.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "cadriciel/gpu/tests/soutien/capture_x11.hpp"
#include "cadriciel/gpu/tests/soutien/image_essai.hpp"
#include "cadriciel/gpu/tests/soutien/scene_essai.hpp"
#include "cadriciel/gpu/tests/soutien/vulkan_essai.hpp"

namespace orvath::cadriciel::gpu {
namespace {

// A bare mapped window of the scene's size.
class FenetreX {
 public:
  explicit FenetreX(std::uint32_t cote) {
    // A loaded server may refuse a connection for a moment: try for a while.
    connexion_ = xcb_connect(nullptr, nullptr);
    for (int essai = 0; essai < 50 && xcb_connection_has_error(connexion_); ++essai) {
      xcb_disconnect(connexion_);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      connexion_ = xcb_connect(nullptr, nullptr);
    }
    if (xcb_connection_has_error(connexion_)) return;
    const xcb_screen_t* ecran = xcb_setup_roots_iterator(xcb_get_setup(connexion_)).data;
    fenetre_ = xcb_generate_id(connexion_);
    const std::uint32_t valeurs[] = {ecran->black_pixel, 1};
    xcb_create_window(connexion_, XCB_COPY_FROM_PARENT, fenetre_, ecran->root, 0, 0,
                      static_cast<std::uint16_t>(cote), static_cast<std::uint16_t>(cote), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, ecran->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, valeurs);
    xcb_map_window(connexion_, fenetre_);
    xcb_aux_sync();
  }
  ~FenetreX() {
    if (fenetre_) xcb_destroy_window(connexion_, fenetre_);
    xcb_disconnect(connexion_);
  }
  bool ouverte() const { return fenetre_ != 0; }
  void au_premier_plan() {
    const std::uint32_t au_dessus = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(connexion_, fenetre_, XCB_CONFIG_WINDOW_STACK_MODE, &au_dessus);
    xcb_aux_sync();
  }
  PoigneeXcb poignee() const { return {connexion_, fenetre_, 0, 0}; }

  // The window's pixels as RGBA with alpha 255.
  std::optional<essai::Image> capture(std::uint32_t cote) {
    return essai::capturer_x11(connexion_, fenetre_, 0, 0, cote, cote);
  }

 private:
  void xcb_aux_sync() { std::free(xcb_get_input_focus_reply(connexion_, xcb_get_input_focus(connexion_), nullptr)); }
  xcb_connection_t* connexion_ = nullptr;
  xcb_window_t fenetre_ = 0;
};

class FenetreXvfb : public essai::EssaiVulkan {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "DISPLAY n'est pas défini: ce test dessine dans une fenêtre X";
    essai::EssaiVulkan::SetUp();
  }
};

TEST_F(FenetreXvfb, LaFenetreMontreLaMemeImageQueLeRenduHorsEcran) {
  FenetreX fenetre(essai::cote_scene);
  ASSERT_TRUE(fenetre.ouverte()) << "connexion au serveur X impossible";
  auto surface = instance_->creer_surface(fenetre.poignee());
  ASSERT_TRUE(surface.has_value()) << surface.error().texte;
  auto capacites = (*surface)->capacites(*adaptateur_);
  ASSERT_THAT(capacites.formats, testing::Contains(FormatTexture::bgra8_unorm));
  // What the renderer's alpha choice meets under this server.
  EXPECT_THAT(capacites.modes_alpha, testing::ElementsAre(ModeAlpha::opaque, ModeAlpha::herite));
  EXPECT_THAT(capacites.modes_presentation, testing::Contains(ModePresentation::fifo));

  essai::SceneEssai scene(*appareil_, FormatTexture::bgra8_unorm);
  auto cible = appareil_->creer_texture({"cible", {essai::cote_scene, essai::cote_scene, 1}, 1, 1,
                                         FormatTexture::bgra8_unorm,
                                         usage_texture::attachement_rendu | usage_texture::copie_source});
  scene.dessiner(cible->creer_vue());
  auto hors_ecran = essai::lire_texture(*appareil_, cible);
  ASSERT_TRUE(hors_ecran.has_value());
  for (std::size_t i = 3; i < hors_ecran->rgba.size(); i += 4) hors_ecran->rgba[i] = 255;

  ConfigurationSurface configuration;
  configuration.format = FormatTexture::bgra8_unorm;
  configuration.largeur = configuration.hauteur = essai::cote_scene;
  appareil_->empiler_portee(TypeErreur::validation);
  (*surface)->configurer(*appareil_, configuration);
  auto erreur = appareil_->depiler_portee();
  ASSERT_TRUE(erreur.has_value());
  ASSERT_FALSE(erreur->has_value()) << (*erreur)->texte;

  // Presentation reaches the server asynchronously: look until it shows.
  // Tests beside this one draw their own windows on the same display; one
  // that covered this window took its pixels, so each try raises the
  // window and presents the frame again.
  std::optional<essai::Image> vue;
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  do {
    fenetre.au_premier_plan();
    auto acquisition = (*surface)->acquerir();
    ASSERT_EQ(acquisition.etat, EtatAcquisition::acquise);
    scene.dessiner(acquisition.texture->texture()->creer_vue());
    acquisition.texture->presenter();
    ASSERT_TRUE(appareil_->attendre().has_value());
    for (int i = 0; i < 10; ++i) {
      vue = fenetre.capture(essai::cote_scene);
      if (vue && *vue == *hors_ecran) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  } while (!(vue && *vue == *hors_ecran) && std::chrono::steady_clock::now() < limite);
  ASSERT_TRUE(vue.has_value());
  EXPECT_TRUE(*vue == *hors_ecran) << "la fenêtre ne montre pas l'image hors écran";
}

TEST_F(FenetreXvfb, UneTailleQueLaFenetreNAccepteRefuseLaConfiguration) {
  FenetreX fenetre(essai::cote_scene);
  ASSERT_TRUE(fenetre.ouverte());
  auto surface = instance_->creer_surface(fenetre.poignee());
  ASSERT_TRUE(surface.has_value());
  ConfigurationSurface configuration;
  configuration.largeur = configuration.hauteur = 0;
  appareil_->empiler_portee(TypeErreur::validation);
  (*surface)->configurer(*appareil_, configuration);
  auto erreur = appareil_->depiler_portee();
  ASSERT_TRUE(erreur.has_value());
  ASSERT_TRUE(erreur->has_value());
  EXPECT_THAT((*erreur)->texte, testing::HasSubstr("Surface configuration"));
  EXPECT_EQ((*surface)->acquerir().etat, EtatAcquisition::erreur_validation);
}

}  // namespace
}  // namespace orvath::cadriciel::gpu
