// The clipboard and the primary selection against xclip, on a private X
// server (the selections are shared by every client of a display).
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "cadriciel/plateforme/x11/plateforme_x11.hpp"
#include "outils_x11.hpp"
#include "processus.hpp"
#include "serveur_x_prive.hpp"

namespace orvath::cadriciel::plateforme {
namespace {

using namespace std::chrono_literals;
using essais::pomper;
using essais::Processus;

class SelectionsX11Test : public essais::SuiteSurServeurXPrive {
 protected:
  void SetUp() override {
    SuiteSurServeurXPrive::SetUp();
    if (HasFatalFailure()) return;
    auto p = essais::ouvrir_x11(affichage_);
    ASSERT_TRUE(p.has_value()) << p.error().message;
    plateforme_ = std::move(*p);
  }

  // `xclip -o` run while our loop serves the selection.
  std::optional<std::string> xclip_lit(const char* selection) {
    auto p = Processus::lancer({"xclip", "-o", "-selection", selection}, affichage_);
    if (!p) return std::nullopt;
    const auto statut = p->attendre(10s, [&] { plateforme_->boucle().tourner(5ms); });
    if (statut != 0) return std::nullopt;
    return p->sortie();
  }

  // `xclip -i` takes the selection with `texte` and serves it in the
  // background until it has answered one request.
  void xclip_ecrit(const char* selection, const std::string& texte) {
    auto p = Processus::lancer({"xclip", "-i", "-selection", selection, "-loops", "1"}, affichage_, texte);
    ASSERT_TRUE(p.has_value());
    ASSERT_EQ(p->attendre(10s), 0);
  }

  // Reads until the other program holds the selection: xclip takes it
  // in a child after its own exit, so `ancien` may still be there a moment.
  std::optional<std::string> lire_quand_prise(Selection s, std::optional<std::string> ancien = {}) {
    std::optional<std::string> lu;
    pomper(*plateforme_, [&] {
      auto r = plateforme_->lire_selection(s);
      EXPECT_TRUE(r.has_value()) << r.error().message;
      lu.reset();
      if (r && *r && **r != ancien) lu = **r;
      return lu.has_value();
    });
    return lu;
  }

  std::unique_ptr<x11::PlateformeX11> plateforme_;
};

TEST_F(SelectionsX11Test, UnAutreProgrammeLitNotrePressePapiersEtNotreSelectionPrimaire) {
  const std::string texte = "Bonjour « Orvath » — é, ü, 🙂\nligne 2";
  ASSERT_TRUE(plateforme_->ecrire_selection(Selection::presse_papiers, texte).has_value());
  ASSERT_TRUE(plateforme_->ecrire_selection(Selection::primaire, "primaire seule").has_value());
  EXPECT_EQ(xclip_lit("clipboard"), texte);
  EXPECT_EQ(xclip_lit("primary"), "primaire seule");
  // Our own selection is read without a round trip.
  EXPECT_EQ(plateforme_->lire_selection(Selection::presse_papiers).value(), texte);
}

TEST_F(SelectionsX11Test, NousLisonsLePressePapiersDUnAutreProgrammeEtPerdonsLeNotre) {
  ASSERT_TRUE(plateforme_->ecrire_selection(Selection::presse_papiers, "le nôtre").has_value());
  xclip_ecrit("clipboard", "depuis xclip : ça marche");
  // Taking the selection away clears ours: the reading asks xclip.
  EXPECT_EQ(lire_quand_prise(Selection::presse_papiers, "le nôtre"), "depuis xclip : ça marche");
}

TEST_F(SelectionsX11Test, UnGrandTexteArriveParMorceaux) {
  // Past xclip's chunk size (a quarter of the largest request, about
  // 1 MB), the transfer goes through INCR.
  std::string grand;
  for (int i = 0; grand.size() < 1'500'000; ++i) grand += "ligne " + std::to_string(i) + " é\n";
  xclip_ecrit("primary", grand);
  const auto lu = lire_quand_prise(Selection::primaire);
  ASSERT_TRUE(lu.has_value());
  EXPECT_EQ(lu->size(), grand.size());
  EXPECT_TRUE(*lu == grand);
}

TEST_F(SelectionsX11Test, UneSelectionSansProprietaireSeLitCommeAbsente) {
  {
    auto autre = essais::ouvrir_x11(affichage_);
    ASSERT_TRUE(autre.has_value());
    ASSERT_TRUE((*autre)->ecrire_selection(Selection::presse_papiers, "éphémère").has_value());
  }
  // The owner's window went with its connection.
  const auto r = plateforme_->lire_selection(Selection::presse_papiers);
  ASSERT_TRUE(r.has_value()) << r.error().message;
  EXPECT_FALSE(r->has_value());
}

TEST_F(SelectionsX11Test, UnProprietaireMuetDonneUneErreurEtNonUnTexteVide) {
  // A client that takes the clipboard and never answers a request.
  xcb_connection_t* muet = xcb_connect(affichage_.c_str(), nullptr);
  ASSERT_EQ(xcb_connection_has_error(muet), 0);
  xcb_screen_t* ecran = xcb_setup_roots_iterator(xcb_get_setup(muet)).data;
  const xcb_window_t w = xcb_generate_id(muet);
  xcb_create_window(muet, XCB_COPY_FROM_PARENT, w, ecran->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, 0, nullptr);
  auto* a = xcb_intern_atom_reply(muet, xcb_intern_atom(muet, 0, 9, "CLIPBOARD"), nullptr);
  ASSERT_NE(a, nullptr);
  xcb_set_selection_owner(muet, w, a->atom, XCB_CURRENT_TIME);
  std::free(a);
  std::free(xcb_get_input_focus_reply(muet, xcb_get_input_focus(muet), nullptr));  // a round trip

  const auto r = plateforme_->lire_selection(Selection::presse_papiers);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message, "le programme qui tient le presse-papiers ne répond pas");
  xcb_disconnect(muet);
}

}  // namespace
}  // namespace orvath::cadriciel::plateforme
