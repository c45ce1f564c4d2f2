// Menus in a window drawn by the GPU renderer on a private X server run by
// openbox, driven with xdotool: a right click opens a context menu at the
// pointer and another re-anchors it; Escape closes it and gives the focus
// back; a click on the spotlight's veil closes it; arrows, Enter and
// type-ahead reach the right item of a menu button.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "cadriciel/cadre/app/fenetre_du_cadre.hpp"
#include "cadriciel/cadre/elements/texte.hpp"
#include "cadriciel/plateforme/x11/plateforme_x11.hpp"
#include "kit/button.hpp"
#include "kit/correctifs/rendu_gpu/rendu_du_cadre.hpp"
#include "kit/correctifs/rendu_gpu/texte/tests/soutien/polices_d_essai.hpp"
#include "kit/ground.hpp"
#include "kit/menu_contextuel.hpp"
#include "kit/tests/controles_essai.hpp"
#include "outils_x11.hpp"
#include "processus.hpp"
#include "serveur_x_prive.hpp"
#include "tests/soutien/absent.hpp"

namespace orvath::kit {
namespace {

using namespace std::chrono_literals;
namespace plateforme = cadriciel::plateforme;
namespace essais = plateforme::essais;
using cadre::Dimension;
using cadre::RoleAccessible;
using cadre::Style;

struct Page {
  std::vector<std::string> journal;

  PMenu menu(const std::string& ou) {
    PMenu m;
    for (const char* n : {"Ouvrir", "Partager", "Renommer", "Supprimer"})
      m.item(MenuItem::de(n, n, on_click([this, ou, n](const Clic&, ContexteDeFenetre&, Application&) {
        journal.push_back(ou + " " + n);
      })));
    return m;
  }

  ElementBoite ligne(const std::string& id, const char* texte, bool projecteur) {
    auto t = cadre::div();
    t->style([](Style& s) {
      s.largeur = Dimension::px(320);
      s.hauteur = Dimension::px(44);
      s.alignement_des_elements = cadre::Alignement::centre;
    });
    t->enfant(cadre::texte(texte));
    t->accessible({.role = RoleAccessible::groupe, .nom = texte});
    PContextMenu c;
    c.id = id;
    c.child = std::make_shared<ElementBoite>(std::move(t));
    if (projecteur) {
      PSpotStyle spot;
      spot.radius = 14;
      spot.render_thing = std::make_shared<const std::function<ElementBoite(ContexteDeFenetre&, Application&)>>(
          [texte](ContexteDeFenetre&, Application&) -> ElementBoite { return cadre::texte(texte); });
      c.spot = spot;
    }
    c.menu = menu_builder([this, id](PCloser, ContexteDeFenetre&, Application&) { return menu(id); });
    return std::move(c).element();
  }

  ElementBoite vue(Application& app) {
    auto page = ground_backdrop(app);
    page->style([](Style& s) {
      s.largeur = Dimension::pourcent(100);
      s.hauteur = Dimension::pourcent(100);
      s.direction = cadre::DirectionFlex::colonne;
      s.ecart_lignes = Dimension::px(16);
      s.remplissage = {Dimension::px(20), Dimension::px(20), Dimension::px(20), Dimension::px(20)};
    });
    PButton valider("p-valider", "Valider", PButtonKind::Primary);
    valider.on_click = on_click([this](const Clic&, ContexteDeFenetre&, Application&) { journal.push_back("valider"); });
    auto haut = cadre::div();
    haut->style([](Style& s) { s.ecart_colonnes = Dimension::px(16); });
    haut->enfant(std::move(valider).element());
    PMenuButton b;
    b.id = "p-actions";
    auto declencheur = cadre::div();
    declencheur->style([](Style& s) {
      s.hauteur = Dimension::px(28);
      s.alignement_des_elements = cadre::Alignement::centre;
    });
    declencheur->enfant(cadre::texte("Actions"));
    declencheur->accessible({.role = RoleAccessible::groupe, .nom = "Actions"});
    b.trigger = std::make_shared<ElementBoite>(std::move(declencheur));
    b.menu = menu_builder([this](PCloser, ContexteDeFenetre&, Application&) { return menu("bouton"); });
    haut->enfant(std::move(b).element());
    page->enfant(std::move(haut));
    page->enfant(ligne("p-ligne", "Une conversation", false));
    page->enfant(ligne("p-mise-en-avant", "Un message mis en avant", true));
    return page;
  }
};

class MenusX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    texte_ = rendu_gpu::essai::systeme_avec_plex();
    if (!texte_) ORVATH_ABSENT() << "polices IBM Plex absentes : lancer scripts/installer-outils";
    if (!essais::Processus::lancer({"openbox", "--version"}, std::nullopt)) {
      ORVATH_ABSENT() << "openbox absent : lancer scripts/installer-dependances";
    }
    auto serveur = essais::ServeurXPrive::demarrer();
    ASSERT_TRUE(serveur.has_value()) << "Xvfb n'a pas pu démarrer";
    serveur_.emplace(std::move(*serveur));
    auto openbox = essais::lancer_openbox(*serveur_);
    ASSERT_TRUE(openbox.has_value()) << "openbox ne gère pas l'écran";
    openbox_.emplace(std::move(*openbox));
    auto p = essais::ouvrir_x11(serveur_->affichage());
    ASSERT_TRUE(p.has_value()) << p.error().message;
    plateforme_ = std::move(*p);
    app_ = std::make_unique<cadre::Application>(*plateforme_);
    install_theme(*app_);
    actifs_ = essai::icones_du_kit_par_chemin();
    app_->fixer_source_d_actifs(actifs_.get());

    auto o = essais::options_de_fenetre("menus", {720, 460}, plateforme::Point{40, 40});
    auto f = cadre::FenetreDuCadre::ouvrir(*app_, carte_, o);
    ASSERT_TRUE(f.has_value()) << f.error().message;
    fenetre_ = std::move(*f);
    auto r = rendu_gpu::RenduDuCadre::pour_fenetre(fenetre_->fenetre(), texte_);
    ASSERT_TRUE(r.has_value()) << r.error().chaine();
    rendu_ = std::move(*r);
    fenetre_->fixer_rendu(rendu_.get());
    fenetre_->fixer_systeme_de_texte(rendu_.get());
    fenetre_->vue = [this] { return page_.vue(*app_); };
    fenetre_->redessiner();
    ASSERT_TRUE(essais::pomper(*plateforme_, [&] { return !fenetre_->contexte().accessibilite().noeuds().empty(); }, 10s));
    id_ = std::get<plateforme::PoigneesX11>(fenetre_->fenetre().poignees()).fenetre;
    if (!fenetre_->fenetre().est_active())
      xdotool({"windowactivate", "--sync", std::to_string(id_)}, [&] { return fenetre_->fenetre().est_active(); });
    ASSERT_TRUE(essais::pomper(*plateforme_, [&] { return fenetre_->fenetre().est_active(); }, 10s));
  }
  void TearDown() override {
    if (fenetre_) {
      fenetre_->fixer_rendu(nullptr);
      fenetre_->fixer_systeme_de_texte(nullptr);
    }
    rendu_.reset();
    fenetre_.reset();
    app_.reset();
    plateforme_.reset();
  }
  void xdotool(std::vector<std::string> args, const std::function<bool()>& fini = [] { return true; }) {
    args.insert(args.begin(), "xdotool");
    auto p = essais::Processus::lancer(args, serveur_->affichage());
    ASSERT_TRUE(p.has_value());
    ASSERT_EQ(p->attendre(10s, [&] { plateforme_->boucle().tourner(5ms); }), 0);
    essais::pomper(*plateforme_, fini, 10s);
    essais::pomper(*plateforme_, [] { return false; }, 50ms);
  }
  const cadre::NoeudAccessible* noeud(RoleAccessible r, const std::string& nom) {
    return fenetre_->contexte().accessibilite().chercher(r, nom);
  }
  bool montre(const std::string& nom) { return noeud(RoleAccessible::element_de_menu, nom) != nullptr; }
  std::optional<cadre::Bornes> carte() {
    for (const auto& n : fenetre_->contexte().accessibilite().noeuds())
      if (n.description.role == RoleAccessible::menu) return n.bornes;
    return std::nullopt;
  }
  std::string focalise() {
    for (const auto& n : fenetre_->contexte().accessibilite().noeuds())
      if (n.focalise) return std::string(cadre::nom_du_role(n.description.role)) + " " + n.description.nom;
    return "";
  }
  void clic(int x, int y, int bouton, const std::function<bool()>& fini) {
    xdotool({"mousemove", "--window", std::to_string(id_), std::to_string(x), std::to_string(y), "click",
             std::to_string(bouton)},
            fini);
  }
  // The card in place: its entry animation over.
  bool carte_en(float x, float y) {
    const auto c = carte();
    return c && std::abs(c->x - x) < 0.5f && std::abs(c->y - y) < 0.5f;
  }

  std::shared_ptr<rendu_gpu::RendererTextSystem> texte_;
  std::optional<essais::ServeurXPrive> serveur_;
  std::optional<essais::Processus> openbox_;
  std::unique_ptr<plateforme::x11::PlateformeX11> plateforme_;
  std::unique_ptr<cadre::Application> app_;
  std::unique_ptr<cadre::SourceDActifs> actifs_;
  cadre::CarteDesTouches carte_;
  std::unique_ptr<cadre::FenetreDuCadre> fenetre_;
  std::unique_ptr<rendu_gpu::RenduDuCadre> rendu_;
  Page page_;
  xcb_window_t id_ = 0;
};

TEST_F(MenusX11, ClicDroitAuPointeurReancrageEchapEtFocusRendu) {
  if (HasFatalFailure() || IsSkipped()) return;
  // The focus on "Valider" (Tab), then a right click on the row.
  xdotool({"key", "Tab"}, [&] { return focalise() == "bouton Valider"; });
  ASSERT_EQ(focalise(), "bouton Valider") << fenetre_->contexte().accessibilite().texte();
  const auto* ligne = noeud(RoleAccessible::groupe, "Une conversation");
  const int y = ligne ? static_cast<int>(ligne->bornes.y + 5) : 90;
  clic(60, y, 3, [&] { return carte_en(60, static_cast<float>(y)); });
  ASSERT_TRUE(carte_en(60, static_cast<float>(y))) << fenetre_->contexte().accessibilite().texte();
  EXPECT_NE(focalise(), "bouton Valider") << "the menu holds the keyboard";
  // Again elsewhere on the row: the menu moves there.
  clic(200, y + 10, 3, [&] { return carte_en(200, static_cast<float>(y + 10)); });
  EXPECT_TRUE(carte_en(200, static_cast<float>(y + 10)));
  // Escape closes it and the focus is back on "Valider".
  xdotool({"key", "Escape"}, [&] { return !montre("Ouvrir"); });
  EXPECT_FALSE(montre("Ouvrir"));
  EXPECT_EQ(focalise(), "bouton Valider");
  EXPECT_TRUE(page_.journal.empty());
}

TEST_F(MenusX11, LeVoileDuProjecteurFermeAuClic) {
  if (HasFatalFailure() || IsSkipped()) return;
  const auto* ligne = noeud(RoleAccessible::groupe, "Un message mis en avant");
  ASSERT_NE(ligne, nullptr);
  clic(static_cast<int>(ligne->bornes.x + 10), static_cast<int>(ligne->bornes.y + 5), 3,
       [&] { return montre("Supprimer"); });
  ASSERT_TRUE(montre("Supprimer"));
  ASSERT_NE(noeud(RoleAccessible::groupe, "Un message mis en avant"), nullptr);
  clic(700, 440, 1, [&] { return !montre("Supprimer"); });
  EXPECT_FALSE(montre("Supprimer"));
  EXPECT_TRUE(page_.journal.empty());
}

TEST_F(MenusX11, FlechesEntreeEtFrappeAuVolAtteignentLaBonneLigne) {
  if (HasFatalFailure() || IsSkipped()) return;
  const auto* actions = noeud(RoleAccessible::groupe, "Actions");
  ASSERT_NE(actions, nullptr);
  const int x = static_cast<int>(actions->bornes.x + 5), y = static_cast<int>(actions->bornes.y + 5);
  clic(x, y, 1, [&] { return montre("Ouvrir"); });
  ASSERT_TRUE(montre("Ouvrir"));
  xdotool({"key", "Down", "Down", "Return"}, [&] { return !page_.journal.empty(); });
  EXPECT_EQ(page_.journal, (std::vector<std::string>{"bouton Partager"}));
  essais::pomper(*plateforme_, [&] { return !montre("Ouvrir"); }, 5s);
  clic(x, y, 1, [&] { return montre("Ouvrir"); });
  xdotool({"key", "r", "Return"}, [&] { return page_.journal.size() >= 2; });
  essais::pomper(*plateforme_, [&] { return !montre("Ouvrir"); }, 5s);
  clic(x, y, 1, [&] { return montre("Ouvrir"); });
  xdotool({"key", "s", "End", "Up", "Return"}, [&] { return page_.journal.size() >= 3; });
  EXPECT_EQ(page_.journal,
            (std::vector<std::string>{"bouton Partager", "bouton Renommer", "bouton Renommer"}));
}

}  // namespace
}  // namespace orvath::kit
