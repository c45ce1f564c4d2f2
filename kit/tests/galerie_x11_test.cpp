// A gallery window of every control, drawn by the GPU renderer on a private
// X server run by openbox and driven with xdotool: one click gives one
// call, Tab visits every stop in visual order with its focus ring (a
// reference image), Enter and Space activate, the header minimises,
// maximises, moves and closes the window (seen with xprop and xwininfo),
// and under server-side decorations its buttons are gone. The gallery's
// accessibility tree is compared with a committed text file.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cadriciel/cadre/app/fenetre_du_cadre.hpp"
#include "cadriciel/gpu/tests/soutien/capture_x11.hpp"
#include "cadriciel/gpu/tests/soutien/image_essai.hpp"
#include "cadriciel/plateforme/x11/plateforme_x11.hpp"
#include "kit/bars.hpp"
#include "kit/button.hpp"
#include "kit/controls.hpp"
#include "kit/correctifs/rendu_gpu/rendu_du_cadre.hpp"
#include "kit/correctifs/rendu_gpu/texte/tests/soutien/polices_d_essai.hpp"
#include "kit/feedback.hpp"
#include "kit/ground.hpp"
#include "kit/tests/controles_essai.hpp"
#include "outils_x11.hpp"
#include "processus.hpp"
#include "serveur_x_prive.hpp"
#include "tests/soutien/chemins.hpp"
#include "tests/soutien/absent.hpp"
#include "tests/soutien/dossier_temporaire.hpp"

namespace orvath::kit {
namespace {

using namespace std::chrono_literals;
namespace cadre = cadriciel::cadre;
namespace plateforme = cadriciel::plateforme;
namespace essais = plateforme::essais;
using cadre::Dimension;
using cadre::Style;

// What the gallery's controls did, and their values.
struct Galerie {
  std::vector<std::string> journal;
  bool sons = false;
  bool souvenir = false;
  double volume = 40;
  std::size_t onglet = 0;

  cadre::ElementBoite vue(cadre::Application& app) {
    auto page = ground_backdrop(app);
    page->style([](Style& s) {
      s.largeur = Dimension::pourcent(100);
      s.hauteur = Dimension::pourcent(100);
      s.direction = cadre::DirectionFlex::colonne;
      s.ecart_lignes = Dimension::px(12);
    });
    const auto note = [this](std::string quoi) {
      return on_click([this, quoi](const Clic& c, cadre::ContexteDeFenetre&, Application&) {
        journal.push_back(quoi + (c.au_clavier ? " clavier" : " souris"));
      });
    };
    PWindowHeader h("Galerie");
    h.subtitle = "Les contrôles du kit";
    h.title_bar = true;
    h.window_buttons = true;
    h.elevated = true;
    page->enfant(std::move(h).element());

    auto corps = cadre::div();
    corps->style([](Style& s) {
      s.direction = cadre::DirectionFlex::colonne;
      s.ecart_lignes = Dimension::px(12);
      s.remplissage = {Dimension::px(0), Dimension::px(20), Dimension::px(0), Dimension::px(20)};
    });
    auto boutons = cadre::div();
    boutons->style([](Style& s) { s.ecart_colonnes = Dimension::px(12); });
    PButton valider("p-valider", "Valider", PButtonKind::Primary);
    valider.on_click = note("valider");
    boutons->enfant(std::move(valider).element());
    PButton annuler("p-annuler", "Annuler");
    annuler.solid = true;
    annuler.on_click = note("annuler");
    boutons->enfant(std::move(annuler).element());
    PCloseButton fermer("p-fermer", "Fermer la galerie");
    fermer.on_click = note("fermer");
    boutons->enfant(std::move(fermer).element());
    corps->enfant(std::move(boutons));

    auto rangee = cadre::div();
    rangee->style([](Style& s) { s.ecart_colonnes = Dimension::px(24); s.alignement_des_elements = cadre::Alignement::centre; });
    auto gauche = cadre::div();
    gauche->style([](Style& s) { s.largeur = Dimension::px(220); });
    PToggle t("p-sons", "Sons", sons);
    t.on_change = on_change<bool>([this](bool v, cadre::ContexteDeFenetre&, Application&) {
      sons = v;
      journal.push_back(std::string("sons ") + (v ? "oui" : "non"));
    });
    gauche->enfant(std::move(t).element());
    rangee->enfant(std::move(gauche));
    PCheckbox c("p-souvenir", "Se souvenir", souvenir);
    c.on_change = on_change<bool>([this](bool v, cadre::ContexteDeFenetre&, Application&) {
      souvenir = v;
      journal.push_back(std::string("souvenir ") + (v ? "oui" : "non"));
    });
    rangee->enfant(std::move(c).element());
    auto droite = cadre::div();
    droite->style([](Style& s) { s.largeur = Dimension::px(200); });
    PSlider v("p-volume", "Volume", volume, 0, 100);
    v.step = 5;
    v.on_change = on_change<double>([this](double x, cadre::ContexteDeFenetre&, Application&) {
      volume = x;
      journal.push_back("volume " + std::to_string(static_cast<int>(x)));
    });
    droite->enfant(std::move(v).element());
    rangee->enfant(std::move(droite));
    corps->enfant(std::move(rangee));

    PNavTabs onglets("p-onglets", {"Messages", "Fichiers"}, onglet);
    onglets.on_select = on_change<std::size_t>([this](std::size_t i, cadre::ContexteDeFenetre&, Application&) {
      onglet = i;
      journal.push_back("onglet " + std::to_string(i));
    });
    corps->enfant(std::move(onglets).element());

    auto navigation = cadre::div();
    navigation->style([](Style& s) { s.ecart_colonnes = Dimension::px(16); s.alignement_des_elements = cadre::Alignement::centre; });
    auto rail = cadre::div();
    rail->style([](Style& s) { s.largeur = Dimension::px(64); });
    PRailItem r("p-rail-messages", "chats-circle", "Messages");
    r.count = 3;
    r.selected = true;
    r.on_click = note("rail");
    rail->enfant(std::move(r).element());
    navigation->enfant(std::move(rail));
    auto colonne = cadre::div();
    colonne->style([](Style& s) { s.largeur = Dimension::px(200); });
    PSidebarRow l("p-ligne", "tray", "Une conversation au nom bien trop long");
    l.trailing = "hier";
    l.on_click = note("ligne");
    colonne->enfant(std::move(l).element());
    navigation->enfant(std::move(colonne));
    auto compteur = cadre::div();
    compteur->id("p-compteur").enfant(PUnreadBadge{12}.element());
    navigation->enfant(std::move(compteur));
    corps->enfant(std::move(navigation));
    page->enfant(std::move(corps));
    return page;
  }
};

using orvath::essais::lire_fichier;

class GalerieX11 : public ::testing::Test {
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
    x_ = xcb_connect(serveur_->affichage().c_str(), nullptr);
  }
  void TearDown() override {
    if (fenetre_) {
      fenetre_->fixer_rendu(nullptr);
      fenetre_->fixer_systeme_de_texte(nullptr);
    }
    rendu_.reset();
    fenetre_.reset();
    app_.reset();
    if (x_) xcb_disconnect(x_);
    plateforme_.reset();
  }

  void ouvrir(plateforme::DecorationsVoulues decorations) {
    auto o = essais::options_de_fenetre("galerie", {720, 400}, plateforme::Point{40, 40});
    o.decorations = decorations;
    auto f = cadre::FenetreDuCadre::ouvrir(*app_, carte_, o);
    ASSERT_TRUE(f.has_value()) << f.error().message;
    fenetre_ = std::move(*f);
    auto r = rendu_gpu::RenduDuCadre::pour_fenetre(fenetre_->fenetre(), texte_);
    ASSERT_TRUE(r.has_value()) << r.error().chaine();
    rendu_ = std::move(*r);
    fenetre_->fixer_rendu(rendu_.get());
    fenetre_->fixer_systeme_de_texte(rendu_.get());
    fenetre_->vue = [this] { return galerie_.vue(*app_); };
    fenetre_->fenetre().sur_fermeture = [this] { fermee_ = true; };
    fenetre_->redessiner();
    ASSERT_TRUE(essais::pomper(*plateforme_, [&] { return !fenetre_->contexte().accessibilite().noeuds().empty(); }, 10s));
    id_ = std::get<plateforme::PoigneesX11>(fenetre_->fenetre().poignees()).fenetre;
    // The window manager may leave the focus where it was: the keys go to
    // the window once it is active.
    if (!fenetre_->fenetre().est_active())
      xdotool({"windowactivate", "--sync", std::to_string(id_)}, [&] { return fenetre_->fenetre().est_active(); });
    ASSERT_TRUE(essais::pomper(*plateforme_, [&] { return fenetre_->fenetre().est_active(); }, 10s));
  }
  // Runs xdotool to its end, then turns the loop until `fini` holds.
  void xdotool(std::vector<std::string> args, const std::function<bool()>& fini = [] { return true; }) {
    args.insert(args.begin(), "xdotool");
    auto p = essais::Processus::lancer(args, serveur_->affichage());
    ASSERT_TRUE(p.has_value());
    ASSERT_EQ(p->attendre(10s, [&] { plateforme_->boucle().tourner(5ms); }), 0);
    essais::pomper(*plateforme_, fini, 10s);
    essais::pomper(*plateforme_, [] { return false; }, 50ms);
  }
  const cadre::NoeudAccessible* noeud(cadre::RoleAccessible r, const std::string& nom) {
    return fenetre_->contexte().accessibilite().chercher(r, nom);
  }
  // The centre of a node, in the window.
  std::pair<std::string, std::string> centre(const cadre::NoeudAccessible* n) {
    return {std::to_string(static_cast<int>(n->bornes.x + n->bornes.largeur / 2)),
            std::to_string(static_cast<int>(n->bornes.y + n->bornes.hauteur / 2))};
  }
  void cliquer(const cadre::NoeudAccessible* n, const std::function<bool()>& fini) {
    ASSERT_NE(n, nullptr);
    const auto [x, y] = centre(n);
    xdotool({"mousemove", "--window", std::to_string(id_), x, y, "click", "1"}, fini);
  }
  std::string focalise() {
    for (const auto& n : fenetre_->contexte().accessibilite().noeuds())
      if (n.focalise) return std::string(cadre::nom_du_role(n.description.role)) + " " + n.description.nom;
    return "";
  }
  std::string xprop(const char* propriete) {
    return essais::executer({"xprop", "-id", std::to_string(id_), propriete}, serveur_->affichage()).sortie;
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
  Galerie galerie_;
  xcb_connection_t* x_ = nullptr;
  xcb_window_t id_ = 0;
  bool fermee_ = false;
};

TEST_F(GalerieX11, ClicsTabulationActivationEtArbreAccessible) {
  ouvrir(plateforme::DecorationsVoulues::client);
  if (HasFatalFailure()) return;

  // The pointer rests on the close button: its tooltip shows. Then the
  // tree as text, against the committed file.
  {
    const auto [x, y] = centre(noeud(cadre::RoleAccessible::bouton, "Fermer la galerie"));
    xdotool({"mousemove", "--window", std::to_string(id_), x, y}, [&] {
      return noeud(cadre::RoleAccessible::info_bulle, "Fermer la galerie (Esc)") != nullptr;
    });
    ASSERT_NE(noeud(cadre::RoleAccessible::info_bulle, "Fermer la galerie (Esc)"), nullptr);
  }
  const auto fichier = std::filesystem::path(orvath::essais::racine()) / "kit/tests/references/galerie-accessibilite.txt";
  const std::string arbre = fenetre_->contexte().accessibilite().texte();
  if (lire_fichier(fichier) != arbre) {
    std::filesystem::create_directories("images-essai");
    std::ofstream("images-essai/galerie-accessibilite.actuel.txt") << arbre;
    ADD_FAILURE() << "arbre d'accessibilité différent de " << fichier
                  << " ; obtenu : images-essai/galerie-accessibilite.actuel.txt\n"
                  << arbre;
  }

  // One click, one call.
  cliquer(noeud(cadre::RoleAccessible::bouton, "Valider"), [&] { return !galerie_.journal.empty(); });
  cliquer(noeud(cadre::RoleAccessible::bouton, "Annuler"), [&] { return galerie_.journal.size() >= 2; });
  cliquer(noeud(cadre::RoleAccessible::interrupteur, "Sons"), [&] { return galerie_.journal.size() >= 3; });
  EXPECT_EQ(galerie_.journal,
            (std::vector<std::string>{"valider souris", "annuler souris", "sons oui"}));

  // Tab from nothing visits every stop in visual order, then wraps.
  galerie_.journal.clear();
  fenetre_->dispatch().effacer_le_focus();
  std::vector<std::string> visites;
  for (int i = 0; i < 13; ++i) {
    const std::string avant = focalise();
    xdotool({"key", "Tab"}, [&] { return focalise() != avant; });
    visites.push_back(focalise());
  }
  EXPECT_EQ(visites, (std::vector<std::string>{
                         "bouton Réduire", "bouton Agrandir", "bouton Fermer", "bouton Valider", "bouton Annuler",
                         "bouton Fermer la galerie", "interrupteur Sons", "case à cocher Se souvenir",
                         "curseur Volume", "onglet Messages", "onglet Fichiers", "onglet Messages, 3",
                         "onglet Une conversation au nom bien trop long"}));
  // Shift+Tab back to the first button, which shows its ring.
  for (int i = 0; i < 9; ++i) {
    const std::string avant = focalise();
    xdotool({"key", "shift+Tab"}, [&] { return focalise() != avant; });
  }
  EXPECT_EQ(focalise(), "bouton Valider");
  // Frames are presented asynchronously: wait for the reference to show,
  // then compare once more to report.
  const auto reference = std::filesystem::path(orvath::essais::racine()) / "kit/tests/references/galerie-focus.png";
  const auto attendue = cadriciel::gpu::essai::lire_png(reference);
  essais::pomper(
      *plateforme_,
      [&] {
        const auto i = cadriciel::gpu::essai::capturer_fenetre(x_, id_);
        const auto e = i && attendue ? cadriciel::gpu::essai::ecart(*i, *attendue) : std::nullopt;
        return e && *e <= 2;
      },
      attendue ? 10s : 1s);
  const auto image = cadriciel::gpu::essai::capturer_fenetre(x_, id_);
  ASSERT_TRUE(image.has_value());
  EXPECT_TRUE(cadriciel::gpu::essai::proche_de_la_reference(*image, reference, 2));

  // Enter and Space activate what holds the focus.
  xdotool({"key", "Return"}, [&] { return galerie_.journal.size() >= 1; });
  xdotool({"key", "space"}, [&] { return galerie_.journal.size() >= 2; });
  for (int i = 0; i < 5; ++i) {
    const std::string avant = focalise();
    xdotool({"key", "Tab"}, [&] { return focalise() != avant; });
  }
  EXPECT_EQ(focalise(), "curseur Volume");
  xdotool({"key", "Right"}, [&] { return galerie_.volume == 45; });
  xdotool({"key", "Tab", "space"}, [&] { return galerie_.onglet == 0 && galerie_.journal.size() >= 4; });
  EXPECT_EQ(galerie_.journal, (std::vector<std::string>{"valider clavier", "valider clavier", "volume 45", "onglet 0"}));
}

TEST_F(GalerieX11, LEnTeteReduitAgranditDeplaceEtFerme) {
  ouvrir(plateforme::DecorationsVoulues::client);
  if (HasFatalFailure()) return;
  // Maximise, then back.
  cliquer(noeud(cadre::RoleAccessible::bouton, nom_agrandir), [&] { return fenetre_->fenetre().est_maximisee(); });
  EXPECT_NE(xprop("_NET_WM_STATE").find("_NET_WM_STATE_MAXIMIZED_HORZ"), std::string::npos);
  ASSERT_TRUE(essais::pomper(*plateforme_, [&] { return noeud(cadre::RoleAccessible::bouton, nom_agrandir) &&
                                                         noeud(cadre::RoleAccessible::bouton, nom_agrandir)->bornes.x > 700; }));
  cliquer(noeud(cadre::RoleAccessible::bouton, nom_agrandir), [&] { return !fenetre_->fenetre().est_maximisee(); });
  EXPECT_EQ(xprop("_NET_WM_STATE").find("_NET_WM_STATE_MAXIMIZED_HORZ"), std::string::npos);
  ASSERT_TRUE(essais::pomper(*plateforme_, [&] {
    const auto* n = noeud(cadre::RoleAccessible::bouton, nom_agrandir);
    return n && n->bornes.x < 720;
  }));

  // A drag on the header moves the window.
  const auto avant = essais::xwininfo(serveur_->affichage(), id_);
  ASSERT_TRUE(avant.has_value());
  const auto deplacee = [&] {
    const auto i = essais::xwininfo(serveur_->affichage(), id_);
    return i && (i->x != avant->x || i->y != avant->y);
  };
  // The window hands the move to the manager once it has seen the press;
  // on a loaded machine that comes late, so the pointer is nudged until the
  // window follows, and only then led on and released.
  xdotool({"mousemove", "--window", std::to_string(id_), "200", "20", "mousedown", "1", "mousemove_relative", "--",
           "30", "10"});
  for (const auto fin = std::chrono::steady_clock::now() + 20s; !deplacee() && std::chrono::steady_clock::now() < fin;)
    xdotool({"mousemove_relative", "--", "1", "1"}, deplacee);
  EXPECT_TRUE(deplacee());
  xdotool({"mousemove_relative", "--", "70", "40", "mouseup", "1"}, [&] {
    const auto i = essais::xwininfo(serveur_->affichage(), id_);
    return i && i->x > avant->x + 50 && i->y > avant->y + 20;
  });
  const auto apres = essais::xwininfo(serveur_->affichage(), id_);
  ASSERT_TRUE(apres.has_value());
  EXPECT_GT(apres->x, avant->x + 50);
  EXPECT_GT(apres->y, avant->y + 20);

  // Minimise: the window becomes iconic.
  cliquer(noeud(cadre::RoleAccessible::bouton, nom_reduire),
          [&] { return xprop("WM_STATE").find("Iconic") != std::string::npos; });
  EXPECT_NE(xprop("WM_STATE").find("Iconic"), std::string::npos);
  xdotool({"windowactivate", "--sync", std::to_string(id_)},
          [&] { return xprop("WM_STATE").find("Normal") != std::string::npos; });
  ASSERT_TRUE(essais::pomper(*plateforme_, [&] { return fenetre_->fenetre().est_active(); }, 5s));

  // Close.
  cliquer(noeud(cadre::RoleAccessible::bouton, nom_fermer), [&] { return fermee_; });
  EXPECT_TRUE(fermee_);
}

TEST_F(GalerieX11, SousDecorationsDuServeurLesBoutonsDisparaissent) {
  ouvrir(plateforme::DecorationsVoulues::serveur);
  if (HasFatalFailure()) return;
  EXPECT_EQ(noeud(cadre::RoleAccessible::bouton, nom_reduire), nullptr);
  EXPECT_EQ(noeud(cadre::RoleAccessible::bouton, nom_agrandir), nullptr);
  EXPECT_EQ(noeud(cadre::RoleAccessible::bouton, nom_fermer), nullptr);
  EXPECT_NE(noeud(cadre::RoleAccessible::bouton, "Valider"), nullptr);
}

}  // namespace
}  // namespace orvath::kit
