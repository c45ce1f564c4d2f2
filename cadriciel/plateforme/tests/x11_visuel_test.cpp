// The visual a window is created with follows its background: the screen's
// own depth for an opaque window, 32 bits (an alpha channel) for a
// transparent one, and the handles given to the GPU surface name the visual
// the window really has.
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "cadriciel/plateforme/x11/plateforme_x11.hpp"
#include "outils_x11.hpp"
#include "serveur_x_prive.hpp"

namespace orvath::cadriciel::plateforme {
namespace {

struct LibererXcb {
  void operator()(void* p) const { std::free(p); }
};

struct CasDeVisuel {
  const char* nom;
  Fond fond;
  int profondeur;
  bool visuel_de_l_ecran;  // the screen's own visual, not only its depth
};

class VisuelX11Test : public ::testing::TestWithParam<CasDeVisuel> {};

TEST_P(VisuelX11Test, LaProfondeurDeLaFenetreSuitSonFond) {
  const auto& cas = GetParam();
  // A server of our own with a 24-bit screen, so the two depths differ
  // whatever display the run was given.
  auto serveur = essais::ServeurXPrive::demarrer();
  ASSERT_TRUE(serveur.has_value()) << "Xvfb n'a pas pu démarrer";
  auto p = essais::ouvrir_x11(serveur->affichage());
  ASSERT_TRUE(p.has_value()) << p.error().message;

  auto options = essais::options_de_fenetre(cas.nom, {200, 120}, Point{0, 0});
  options.fond = cas.fond;
  auto f = (*p)->ouvrir_fenetre(options);
  ASSERT_TRUE(f.has_value()) << f.error().message;
  const auto poignees = std::get<PoigneesX11>((*f)->poignees());

  // Asked on a connection of the test's own, as any other client sees it.
  xcb_connection_t* x = xcb_connect(serveur->affichage().c_str(), nullptr);
  ASSERT_FALSE(xcb_connection_has_error(x));
  const xcb_screen_t* ecran = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
  const int profondeur_de_l_ecran = ecran->root_depth;
  const xcb_visualid_t visuel_de_l_ecran = ecran->root_visual;
  std::unique_ptr<xcb_get_geometry_reply_t, LibererXcb> geometrie(
      xcb_get_geometry_reply(x, xcb_get_geometry(x, poignees.fenetre), nullptr));
  std::unique_ptr<xcb_get_window_attributes_reply_t, LibererXcb> attributs(
      xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, poignees.fenetre), nullptr));
  xcb_disconnect(x);
  ASSERT_EQ(profondeur_de_l_ecran, 24);
  ASSERT_TRUE(geometrie);
  ASSERT_TRUE(attributs);

  EXPECT_EQ(geometrie->depth, cas.profondeur);
  EXPECT_EQ(attributs->visual, poignees.visuel) << "les poignées nomment un autre visuel que celui de la fenêtre";
  EXPECT_EQ(attributs->visual == visuel_de_l_ecran, cas.visuel_de_l_ecran);
  EXPECT_EQ(geometrie->width, 200);
  EXPECT_EQ(geometrie->height, 120);
}

INSTANTIATE_TEST_SUITE_P(Fonds, VisuelX11Test,
                         ::testing::Values(CasDeVisuel{"opaque", Fond::opaque, 24, true},
                                           CasDeVisuel{"transparente", Fond::transparent, 32, false}),
                         [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
}  // namespace orvath::cadriciel::plateforme
