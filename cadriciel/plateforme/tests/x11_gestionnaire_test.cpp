// What the window asks of the window manager (minimise, maximise, move and
// resize from an edge, decorations), seen by a stand-in manager on a
// private X server: a second client that redirects the root's children.
#define explicit explicit_
#include <xcb/xcb.h>
#undef explicit
#include <xcb/xcb_icccm.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "cadriciel/plateforme/x11/plateforme_x11.hpp"
#include "outils_x11.hpp"
#include "serveur_x_prive.hpp"

namespace orvath::cadriciel::plateforme {
namespace {

using namespace std::chrono_literals;
using essais::options_de_fenetre;
using essais::pomper;

// A window manager reduced to what the tests look at: it maps the windows
// it is asked to map and records the client messages sent to the root.
class GestionnaireFactice {
 public:
  explicit GestionnaireFactice(const std::string& affichage) {
    c_ = xcb_connect(affichage.c_str(), nullptr);
    ecran_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    const std::uint32_t masque = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    auto* e = xcb_request_check(
        c_, xcb_change_window_attributes_checked(c_, ecran_->root, XCB_CW_EVENT_MASK, &masque));
    ok_ = e == nullptr;
    std::free(e);
  }
  ~GestionnaireFactice() { xcb_disconnect(c_); }
  bool ok() const { return ok_; }

  xcb_atom_t atome(const char* nom) {
    auto* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(nom)), nom),
                                    nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_NONE;
    std::free(r);
    return a;
  }

  // Handles what arrived; maps on request.
  void traiter() {
    while (auto* e = xcb_poll_for_event(c_)) {
      const auto type = e->response_type & 0x7F;
      if (type == XCB_MAP_REQUEST) {
        xcb_map_window(c_, reinterpret_cast<xcb_map_request_event_t*>(e)->window);
      } else if (type == XCB_CONFIGURE_REQUEST) {
        const auto* r = reinterpret_cast<xcb_configure_request_event_t*>(e);
        std::uint32_t v[4];
        int n = 0;
        std::uint16_t masque = 0;
        if (r->value_mask & XCB_CONFIG_WINDOW_X) { v[n++] = static_cast<std::uint32_t>(r->x); masque |= XCB_CONFIG_WINDOW_X; }
        if (r->value_mask & XCB_CONFIG_WINDOW_Y) { v[n++] = static_cast<std::uint32_t>(r->y); masque |= XCB_CONFIG_WINDOW_Y; }
        if (r->value_mask & XCB_CONFIG_WINDOW_WIDTH) { v[n++] = r->width; masque |= XCB_CONFIG_WINDOW_WIDTH; }
        if (r->value_mask & XCB_CONFIG_WINDOW_HEIGHT) { v[n++] = r->height; masque |= XCB_CONFIG_WINDOW_HEIGHT; }
        xcb_configure_window(c_, r->window, masque, v);
      } else if (type == XCB_CLIENT_MESSAGE) {
        messages.push_back(*reinterpret_cast<xcb_client_message_event_t*>(e));
      }
      std::free(e);
    }
    xcb_flush(c_);
  }

  // Sets a property on a client's window as a manager would.
  void fixer_atomes(xcb_window_t w, xcb_atom_t propriete, std::vector<xcb_atom_t> valeurs) {
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, propriete, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(valeurs.size()), valeurs.data());
    xcb_flush(c_);
  }
  void fixer_cardinal(xcb_window_t w, xcb_atom_t propriete, std::uint32_t valeur) {
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, propriete, XCB_ATOM_CARDINAL, 32, 1, &valeur);
    xcb_flush(c_);
  }
  std::vector<std::uint32_t> lire_cardinaux(xcb_window_t w, xcb_atom_t propriete, xcb_atom_t type) {
    auto* r = xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, propriete, type, 0, 64), nullptr);
    std::vector<std::uint32_t> v;
    if (r && r->format == 32) {
      const auto* d = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
      v.assign(d, d + xcb_get_property_value_length(r) / 4);
    }
    std::free(r);
    return v;
  }
  std::vector<xcb_client_message_event_t> messages;

 private:
  xcb_connection_t* c_ = nullptr;
  xcb_screen_t* ecran_ = nullptr;
  bool ok_ = false;
};

class GestionnaireX11Test : public essais::SuiteSurServeurXPrive {
 protected:
  void SetUp() override {
    SuiteSurServeurXPrive::SetUp();
    if (HasFatalFailure()) return;
    const std::string affichage = affichage_;
    gestionnaire_ = std::make_unique<GestionnaireFactice>(affichage);
    ASSERT_TRUE(gestionnaire_->ok()) << "un autre gestionnaire tient déjà l'écran";
    auto p = essais::ouvrir_x11(affichage);
    ASSERT_TRUE(p.has_value()) << p.error().message;
    plateforme_ = std::move(*p);
    auto options = options_de_fenetre("gérée", {500, 400}, Point{40, 30});
    options.decorations = DecorationsVoulues::client;
    auto f = plateforme_->ouvrir_fenetre(options);
    ASSERT_TRUE(f.has_value());
    fenetre_ = std::move(*f);
    id_ = std::get<PoigneesX11>(fenetre_->poignees()).fenetre;
    bool exposee = false;
    fenetre_->sur_dessin = [&] { exposee = true; };
    ASSERT_TRUE(pomper(*plateforme_, [&] {
      gestionnaire_->traiter();
      return exposee;
    }));
    fenetre_->sur_dessin = {};
  }
  void TearDown() override {
    fenetre_.reset();
    plateforme_.reset();
    gestionnaire_.reset();
  }

  // Waits for the client message of `type` the window sent the manager.
  std::optional<xcb_client_message_event_t> message(const char* type) {
    const xcb_atom_t a = gestionnaire_->atome(type);
    std::optional<xcb_client_message_event_t> trouve;
    pomper(*plateforme_, [&] {
      gestionnaire_->traiter();
      for (const auto& m : gestionnaire_->messages)
        if (m.type == a && m.window == id_) trouve = m;
      return trouve.has_value();
    }, 2s);
    gestionnaire_->messages.clear();
    return trouve;
  }

  std::unique_ptr<GestionnaireFactice> gestionnaire_;
  std::unique_ptr<x11::PlateformeX11> plateforme_;
  std::unique_ptr<Fenetre> fenetre_;
  xcb_window_t id_ = 0;
};

TEST_F(GestionnaireX11Test, MinimiserDemandeLEtatIconique) {
  fenetre_->minimiser();
  const auto m = message("WM_CHANGE_STATE");
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->data.data32[0], std::uint32_t{XCB_ICCCM_WM_STATE_ICONIC});
}

TEST_F(GestionnaireX11Test, MaximiserPuisRestaurerSuitLEtatDuGestionnaire) {
  const auto vert = gestionnaire_->atome("_NET_WM_STATE_MAXIMIZED_VERT");
  const auto horz = gestionnaire_->atome("_NET_WM_STATE_MAXIMIZED_HORZ");
  fenetre_->basculer_maximisation();
  auto m = message("_NET_WM_STATE");
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->data.data32[0], 1u);  // add
  EXPECT_EQ(m->data.data32[1], vert);
  EXPECT_EQ(m->data.data32[2], horz);

  // The manager maximises: the window reads its new state, every edge
  // tiled, and its frame band disappears.
  fenetre_->fixer_marge_client(10);
  gestionnaire_->fixer_atomes(id_, gestionnaire_->atome("_NET_WM_STATE"), {vert, horz});
  ASSERT_TRUE(pomper(*plateforme_, [&] { return fenetre_->est_maximisee(); }));
  EXPECT_EQ(fenetre_->decorations(), (Decorations{DecorationsClient{Tuilage::complet()}}));
  EXPECT_TRUE(pomper(*plateforme_, [&] {
    return gestionnaire_->lire_cardinaux(id_, gestionnaire_->atome("_GTK_FRAME_EXTENTS"), XCB_ATOM_CARDINAL) ==
           std::vector<std::uint32_t>{0, 0, 0, 0};
  }));

  fenetre_->basculer_maximisation();
  m = message("_NET_WM_STATE");
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->data.data32[0], 0u);  // remove
  gestionnaire_->fixer_atomes(id_, gestionnaire_->atome("_NET_WM_STATE"), {});
  ASSERT_TRUE(pomper(*plateforme_, [&] { return !fenetre_->est_maximisee(); }));
  EXPECT_EQ(fenetre_->decorations(), (Decorations{DecorationsClient{Tuilage{}}}));
  EXPECT_TRUE(pomper(*plateforme_, [&] {
    return gestionnaire_->lire_cardinaux(id_, gestionnaire_->atome("_GTK_FRAME_EXTENTS"), XCB_ATOM_CARDINAL) ==
           std::vector<std::uint32_t>{10, 10, 10, 10};
  }));
}

TEST_F(GestionnaireX11Test, LeTuilageDuGestionnaireRetireLaBandeDesBordsColles) {
  fenetre_->fixer_marge_client(10);
  // Top, left and bottom tiled (bits 0, 6 and 4): the window sits on the
  // left half of the screen.
  gestionnaire_->fixer_cardinal(id_, gestionnaire_->atome("_GTK_EDGE_CONSTRAINTS"), 1u | 64u | 16u);
  ASSERT_TRUE(pomper(*plateforme_, [&] {
    return fenetre_->decorations() == Decorations{DecorationsClient{Tuilage{true, true, false, true}}};
  }));
  fenetre_->fixer_marge_client(10);
  // Left, right, top, bottom.
  EXPECT_TRUE(pomper(*plateforme_, [&] {
    return gestionnaire_->lire_cardinaux(id_, gestionnaire_->atome("_GTK_FRAME_EXTENTS"), XCB_ATOM_CARDINAL) ==
           std::vector<std::uint32_t>{0, 10, 0, 0};
  }));
}

TEST_F(GestionnaireX11Test, LeDeplacementEtLeRedimensionnementPassentLaMainAuGestionnaire) {
  struct Cas {
    std::optional<BordDeRedimensionnement> bord;
    std::uint32_t direction;
  };
  const Cas cas[] = {
      {std::nullopt, 8},
      {BordDeRedimensionnement::haut_gauche, 0},
      {BordDeRedimensionnement::haut, 1},
      {BordDeRedimensionnement::haut_droite, 2},
      {BordDeRedimensionnement::droite, 3},
      {BordDeRedimensionnement::bas_droite, 4},
      {BordDeRedimensionnement::bas, 5},
      {BordDeRedimensionnement::bas_gauche, 6},
      {BordDeRedimensionnement::gauche, 7},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.direction);
    if (c.bord) fenetre_->commencer_redimensionnement(*c.bord);
    else fenetre_->commencer_deplacement();
    const auto m = message("_NET_WM_MOVERESIZE");
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->data.data32[2], c.direction);
    EXPECT_EQ(m->data.data32[3], 1u);  // the left button
  }
}

TEST_F(GestionnaireX11Test, LesDecorationsDuProgrammeLeDisentAuGestionnaire) {
  const auto motif = gestionnaire_->atome("_MOTIF_WM_HINTS");
  auto indices = gestionnaire_->lire_cardinaux(id_, motif, motif);
  ASSERT_EQ(indices.size(), 5u);
  EXPECT_EQ(indices[0] & 2u, 2u);  // decorations given
  EXPECT_EQ(indices[2], 0u);       // none from the manager
  fenetre_->demander_decorations(DecorationsVoulues::serveur);
  // The other client sees the change once the server has handled it.
  EXPECT_TRUE(pomper(*plateforme_, [&] {
    indices = gestionnaire_->lire_cardinaux(id_, motif, motif);
    return indices.size() == 5 && indices[2] == 1u;
  }));
  EXPECT_EQ(fenetre_->decorations(), (Decorations{DecorationsServeur{}}));
}

TEST_F(GestionnaireX11Test, UneFenetreQuiNeSeMinimisePasNiNeSeRedimensionneLeDit) {
  auto options = options_de_fenetre("fixe", {300, 200}, Point{0, 0});
  options.minimisable = false;
  options.redimensionnable = false;
  auto f = plateforme_->ouvrir_fenetre(options);
  ASSERT_TRUE(f.has_value());
  const auto id = std::get<PoigneesX11>((*f)->poignees()).fenetre;
  const auto motif = gestionnaire_->atome("_MOTIF_WM_HINTS");
  std::vector<std::uint32_t> indices;
  ASSERT_TRUE(pomper(*plateforme_, [&] {
    gestionnaire_->traiter();
    indices = gestionnaire_->lire_cardinaux(id, motif, motif);
    return indices.size() == 5;
  }));
  EXPECT_EQ(indices[0] & 1u, 1u);  // functions given
  EXPECT_EQ(indices[1], 4u | 32u);  // move and close only
  // The size hints hold the window at its size.
  auto* c = static_cast<xcb_connection_t*>(std::get<PoigneesX11>((*f)->poignees()).connexion);
  xcb_size_hints_t indices_de_taille{};
  ASSERT_TRUE(xcb_icccm_get_wm_normal_hints_reply(c, xcb_icccm_get_wm_normal_hints(c, id), &indices_de_taille, nullptr));
  EXPECT_EQ(indices_de_taille.min_width, 300);
  EXPECT_EQ(indices_de_taille.max_width, 300);
  EXPECT_EQ(indices_de_taille.max_height, 200);
}

}  // namespace
}  // namespace orvath::cadriciel::plateforme
