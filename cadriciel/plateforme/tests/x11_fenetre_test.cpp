// Windows on a real X server: the one of the test run (DISPLAY).
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "cadriciel/plateforme/x11/plateforme_x11.hpp"
#include "outils_x11.hpp"

namespace orvath::cadriciel::plateforme {
namespace {

using essais::affichage_du_test;
using essais::pomper;
using essais::options_de_fenetre;
using essais::xwininfo;

class FenetreX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto affichage = affichage_du_test();
    if (!affichage) GTEST_FAIL() << "DISPLAY n'est pas définie : ces tests ouvrent des fenêtres sur un serveur X "
                                    "(scripts/tester en démarre un)";
    affichage_ = *affichage;
    auto p = essais::ouvrir_x11(affichage_);
    ASSERT_TRUE(p.has_value()) << p.error().message;
    plateforme_ = std::move(*p);
  }

  // Opens a window and waits until the server shows it.
  std::unique_ptr<Fenetre> ouvrir(OptionsDeFenetre options) {
    auto f = plateforme_->ouvrir_fenetre(options);
    EXPECT_TRUE(f.has_value()) << f.error().message;
    if (!f) return nullptr;
    bool dessinee = false;
    (*f)->sur_dessin = [&] { dessinee = true; };
    EXPECT_TRUE(pomper(*plateforme_, [&] { return dessinee; })) << "la fenêtre n'a jamais été exposée";
    (*f)->sur_dessin = {};
    return std::move(*f);
  }

  static std::uint32_t id(const Fenetre& f) { return std::get<PoigneesX11>(f.poignees()).fenetre; }

  std::string affichage_;
  std::unique_ptr<x11::PlateformeX11> plateforme_;
};

TEST_F(FenetreX11Test, SOuvreAvecSonTitreSaTailleEtSaPosition) {
  auto f = ouvrir(options_de_fenetre("Orvath — essai é", {640, 480}, Point{100, 120}));
  ASSERT_TRUE(f);
  const auto info = xwininfo(affichage_, id(*f));
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->titre, "Orvath — essai é");
  EXPECT_EQ(info->largeur, 640);
  EXPECT_EQ(info->hauteur, 480);
  EXPECT_EQ(info->x, 100);
  EXPECT_EQ(info->y, 120);
  EXPECT_EQ(f->taille(), (Taille{640, 480}));
  const auto poignees = std::get<PoigneesX11>(f->poignees());
  EXPECT_NE(poignees.connexion, nullptr);
  EXPECT_NE(poignees.visuel, 0u);
}

TEST_F(FenetreX11Test, SeDeplaceSeRedimensionneEtChangeDeTitreCommeDemande) {
  auto f = ouvrir(options_de_fenetre("avant", {300, 200}, Point{10, 10}));
  ASSERT_TRUE(f);
  std::optional<Point> deplacee;
  std::optional<Taille> redimensionnee;
  f->sur_deplacement = [&](Point p) { deplacee = p; };
  f->sur_redimensionnement = [&](Taille t, double) { redimensionnee = t; };

  f->deplacer({250, 180});
  ASSERT_TRUE(pomper(*plateforme_, [&] { return deplacee.has_value(); }));
  EXPECT_EQ(*deplacee, (Point{250, 180}));
  f->redimensionner({420, 330});
  ASSERT_TRUE(pomper(*plateforme_, [&] { return redimensionnee.has_value(); }));
  EXPECT_EQ(*redimensionnee, (Taille{420, 330}));
  f->fixer_titre("après");

  const auto info = xwininfo(affichage_, id(*f));
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->titre, "après");
  EXPECT_EQ(info->x, 250);
  EXPECT_EQ(info->y, 180);
  EXPECT_EQ(info->largeur, 420);
  EXPECT_EQ(info->hauteur, 330);
  EXPECT_EQ(f->limites(), (Rectangle{{250, 180}, {420, 330}}));
}

TEST_F(FenetreX11Test, FermerDetruitLaFenetreEtPrevientUneSeuleFois) {
  auto f = ouvrir(options_de_fenetre("fermée", {200, 100}, Point{0, 0}));
  ASSERT_TRUE(f);
  const auto numero = id(*f);
  int fermetures = 0;
  f->sur_fermeture = [&] { ++fermetures; };
  f->fermer();
  f->fermer();
  EXPECT_EQ(fermetures, 1);
  EXPECT_FALSE(xwininfo(affichage_, numero).has_value()) << "la fenêtre existe encore";
}

// The window manager's close button: WM_DELETE_WINDOW from another client.
TEST_F(FenetreX11Test, LaDemandeDeFermetureDuGestionnairePeutEtreRefusee) {
  auto f = ouvrir(options_de_fenetre("à fermer", {200, 100}, Point{0, 0}));
  ASSERT_TRUE(f);
  int demandes = 0;
  bool accepter = false;
  bool fermee = false;
  f->sur_demande_de_fermeture = [&] {
    ++demandes;
    return accepter;
  };
  f->sur_fermeture = [&] { fermee = true; };

  xcb_connection_t* autre = xcb_connect(affichage_.c_str(), nullptr);
  ASSERT_EQ(xcb_connection_has_error(autre), 0);
  const auto atome = [&](const char* nom) {
    auto* r = xcb_intern_atom_reply(autre, xcb_intern_atom(autre, 0, static_cast<std::uint16_t>(std::strlen(nom)), nom),
                                    nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_NONE;
    std::free(r);
    return a;
  };
  const auto envoyer = [&] {
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = id(*f);
    m.type = atome("WM_PROTOCOLS");
    m.data.data32[0] = atome("WM_DELETE_WINDOW");
    std::array<char, 32> tampon{};
    std::memcpy(tampon.data(), &m, sizeof m);
    xcb_send_event(autre, 0, id(*f), XCB_EVENT_MASK_NO_EVENT, tampon.data());
    xcb_flush(autre);
  };
  envoyer();
  ASSERT_TRUE(pomper(*plateforme_, [&] { return demandes == 1; }));
  EXPECT_FALSE(fermee);
  EXPECT_TRUE(xwininfo(affichage_, id(*f)).has_value());
  accepter = true;
  envoyer();
  ASSERT_TRUE(pomper(*plateforme_, [&] { return fermee; }));
  EXPECT_EQ(demandes, 2);
  xcb_disconnect(autre);
}

TEST_F(FenetreX11Test, DemanderUneImageNAppelleLeDessinQuUneFoisParTour) {
  auto f = ouvrir(options_de_fenetre("image", {200, 100}, Point{0, 0}));
  ASSERT_TRUE(f);
  int dessins = 0;
  f->sur_dessin = [&] { ++dessins; };
  f->demander_image();
  f->demander_image();
  f->demander_image();
  plateforme_->boucle().tourner_sans_attendre();
  EXPECT_EQ(dessins, 1);
  f->demander_image();
  plateforme_->boucle().tourner_sans_attendre();
  EXPECT_EQ(dessins, 2);
}

TEST_F(FenetreX11Test, UneFenetreDetruiteNeRecoitPlusSonImageDemandee) {
  auto f = ouvrir(options_de_fenetre("détruite", {200, 100}, Point{0, 0}));
  ASSERT_TRUE(f);
  f->demander_image();
  f.reset();
  // The posted drawing finds its window gone and does nothing.
  // (Under the address sanitiser a drawing through the dropped window
  // would stop the run here.)
  plateforme_->boucle().tourner_sans_attendre();
}

TEST_F(FenetreX11Test, LesEcransViennentDeRandr) {
  const auto ecrans = plateforme_->ecrans();
  ASSERT_FALSE(ecrans.empty());
  const auto principal = plateforme_->ecran_principal();
  ASSERT_TRUE(principal.has_value());
  // Xvfb's single monitor covers its whole screen.
  const auto racine = xwininfo(affichage_, 0);
  ASSERT_TRUE(racine.has_value());
  EXPECT_EQ(principal->limites, (Rectangle{{0, 0}, {double(racine->largeur), double(racine->hauteur)}}));
}

TEST_F(FenetreX11Test, SansOrigineLaFenetreEstCentreeSurLEcranPrincipal) {
  const auto e = plateforme_->ecran_principal();
  ASSERT_TRUE(e.has_value());
  auto f = ouvrir(options_de_fenetre("centrée", {400, 300}));
  ASSERT_TRUE(f);
  const auto info = xwininfo(affichage_, id(*f));
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->x, static_cast<int>(e->limites.origine.x + (e->limites.taille.largeur - 400) / 2));
  EXPECT_EQ(info->y, static_cast<int>(e->limites.origine.y + (e->limites.taille.hauteur - 300) / 2));
}

}  // namespace
}  // namespace orvath::cadriciel::plateforme
