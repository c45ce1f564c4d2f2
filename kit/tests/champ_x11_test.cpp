// Text fields on a private X server with the French layout, typed by
// xdotool on the layout's own keys (dead circumflex and diaeresis
// included), then the clipboard both ways with xclip.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "cadriciel/cadre/app/fenetre_du_cadre.hpp"
#include "cadriciel/cadre/elements/div.hpp"
#include "cadriciel/cadre/tests/systeme_de_texte_d_essai.hpp"
#include "cadriciel/plateforme/x11/plateforme_x11.hpp"
#include "kit/text_field.hpp"
#include "kit/theme.hpp"
#include "outils_x11.hpp"
#include "processus.hpp"
#include "serveur_x_prive.hpp"

namespace orvath::kit {
namespace {

using namespace std::chrono_literals;
namespace plateforme = cadriciel::plateforme;
namespace essais = plateforme::essais;
using cadre::Dimension;
using cadre::Style;

TEST(ChampsSousX11, ClavierFrancaisTouchesMortesEtPressePapiers) {
  auto serveur = essais::ServeurXPrive::demarrer();
  ASSERT_TRUE(serveur.has_value()) << "Xvfb n'a pas pu démarrer";
  auto x = essais::ouvrir_x11(serveur->affichage());
  ASSERT_TRUE(x.has_value()) << x.error().message;
  auto& p = **x;
  cadre::Application app(p);
  install_theme(app);
  cadre::essai::SystemeDeTexteDEssai texte;
  auto simple = app.nouvelle_entite<PTextInput>();
  auto multi = app.nouvelle_entite<PTextInput>();
  app.mettre_a_jour(multi, [](PTextInput& t, PTextInputCx&) {
    t.multi_line = true;
    t.max_rows = 4;
  });
  auto f = cadre::FenetreDuCadre::ouvrir(app, *app.global<cadre::CarteDesTouches>(),
                                         essais::options_de_fenetre("champs", {400, 300}, plateforme::Point{0, 0}))
               .value();
  f->fixer_systeme_de_texte(&texte);
  f->vue = [&] {
    auto c = cadre::div();
    c->style([](Style& s) {
      s.direction = cadre::DirectionFlex::colonne;
      s.largeur = Dimension::px(400);
      s.hauteur = Dimension::px(300);
    });
    c->enfant(PTextField("Simple", simple).element());
    c->enfant(PTextField("Multi", multi).element());
    return c;
  };
  f->redessiner();
  ASSERT_TRUE(essais::pomper(p, [&] { return f->fenetre().est_active(); }));
  const auto claviers = p.reconstructions_du_clavier();
  ASSERT_EQ(essais::executer({"setxkbmap", "fr"}, serveur->affichage()).statut, 0);
  ASSERT_TRUE(essais::pomper(p, [&] { return p.reconstructions_du_clavier() > claviers; }, 10s));

  const auto commande = [&](std::vector<std::string> args, std::optional<std::string> entree = {}) {
    auto pr = essais::Processus::lancer(args, serveur->affichage(), std::move(entree));
    EXPECT_TRUE(pr.has_value()) << args[0];
    if (!pr) return std::string();
    EXPECT_EQ(pr->attendre(10s, [&] { p.boucle().tourner(5ms); }), 0) << args[0];
    return pr->sortie();
  };
  const auto attendre_le_texte = [&](const cadre::Entite<PTextInput>& e, const std::string& voulu) {
    essais::pomper(p, [&] { return e.lire().text == voulu; }, 10s);
    return e.lire().text;
  };
  const std::string phrase = "\xC3\xA7" "a, l\xC3\xA0 o\xC3\xB9 l'\xC3\xA9t\xC3\xA9";  // ça, là où l'été
  const std::string accents = "\xC3\xAA\xC3\xAF";                                      // êï

  f->focaliser(simple.lire().focus_handle);
  commande({"xdotool", "type", "--delay", "30", phrase});
  commande({"xdotool", "key", "--delay", "30", "dead_circumflex", "e", "dead_diaeresis", "i"});
  EXPECT_EQ(attendre_le_texte(simple, phrase + accents), phrase + accents);

  f->focaliser(multi.lire().focus_handle);
  commande({"xdotool", "type", "--delay", "30", phrase});
  commande({"xdotool", "key", "--delay", "30", "Return", "dead_circumflex", "e", "dead_diaeresis", "i"});
  EXPECT_EQ(attendre_le_texte(multi, phrase + "\n" + accents), phrase + "\n" + accents);

  // Ctrl+A, Ctrl+C in the single-line field: another program reads it.
  f->focaliser(simple.lire().focus_handle);
  const auto presse_papiers = [&] {
    auto lu = p.lire_selection(plateforme::Selection::presse_papiers);
    return lu && *lu ? **lu : std::string();
  };
  commande({"xdotool", "key", "--delay", "30", "ctrl+a", "ctrl+c"});
  ASSERT_TRUE(essais::pomper(p, [&] { return presse_papiers() == phrase + accents; }, 10s));
  EXPECT_EQ(commande({"xclip", "-o", "-selection", "clipboard"}), phrase + accents);

  // Another program's clipboard pasted over the multi-line field's text.
  commande({"xclip", "-i", "-selection", "clipboard"}, "coll\xC3\xA9\r\nici");
  ASSERT_TRUE(essais::pomper(p, [&] { return presse_papiers() == "coll\xC3\xA9\r\nici"; }, 10s));
  f->focaliser(multi.lire().focus_handle);
  commande({"xdotool", "key", "--delay", "30", "ctrl+a", "ctrl+v"});
  EXPECT_EQ(attendre_le_texte(multi, "coll\xC3\xA9\nici"), "coll\xC3\xA9\nici");
  // And into the single-line one, folded.
  f->focaliser(simple.lire().focus_handle);
  commande({"xdotool", "key", "--delay", "30", "ctrl+a", "ctrl+v"});
  EXPECT_EQ(attendre_le_texte(simple, "coll\xC3\xA9  ici"), "coll\xC3\xA9  ici");
}

}  // namespace
}  // namespace orvath::kit
