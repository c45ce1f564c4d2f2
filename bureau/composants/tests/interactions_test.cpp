// The components driven on the headless platform under the test clock: the
// sheet dismissed by the veil and by Escape but not while it leaves, the
// mention badge's jump, the problem banner, and the icon button's colours,
// focus ring and clicks.
#include <gtest/gtest.h>

#include "bureau/composants/bouton_icone.hpp"
#include "bureau/composants/feuille.hpp"
#include "bureau/composants/pastille_mentions.hpp"
#include "bureau/composants/sol/pseudo.hpp"
#include "bureau/composants/textes.hpp"
#include "cadriciel/cadre/tests/systeme_de_texte_d_essai.hpp"
#include "cadriciel/plateforme/essai/fenetre_essai.hpp"
#include "cadriciel/plateforme/essai/plateforme_essai.hpp"
#include "kit/tests/controles_essai.hpp"
#include "kit/tone.hpp"

namespace orvath::composants {
namespace {

using namespace std::chrono_literals;
namespace cadre = cadriciel::cadre;
namespace plateforme = cadriciel::plateforme;
using cadre::Dimension;
using cadre::Style;
using plateforme::BoutonEnfonce;
using plateforme::BoutonRelache;
using plateforme::BoutonSouris;
using plateforme::PointeurDeplace;

class Pilote : public ::testing::Test {
 protected:
  void SetUp() override {
    auto p = plateforme::essai::PlateformeEssai::creer();
    ASSERT_TRUE(p);
    plateforme_ = std::move(*p);
    app_ = std::make_unique<cadre::Application>(*plateforme_);
    kit::install_theme(*app_);
    actifs_ = kit::essai::icones_du_kit_par_chemin();
    app_->fixer_source_d_actifs(actifs_.get());
    plateforme::OptionsDeFenetre o;
    o.decorations = plateforme::DecorationsVoulues::client;
    auto f = plateforme_->ouvrir_fenetre(o);
    ASSERT_TRUE(f);
    fenetre_ = std::move(*f);
    cx_.fixer_application(app_.get());
    cx_.fixer_fenetre(fenetre_.get());
    cx_.fixer_horloge([this] { return plateforme_->maintenant(); });
  }
  void TearDown() override {
    racine_.reset();
    fenetre_.reset();
  }
  void image() {
    racine_ = cadre::div();
    racine_->style([](Style& s) {
      s.largeur = Dimension::px(400);
      s.hauteur = Dimension::px(300);
    });
    auto b = kit::essai::place(20, 20, 300);
    b->enfant(vue());
    racine_->enfant(std::move(b));
    cx_.fixer_instant(plateforme_->maintenant());
    app_->executer([&] { cx_.dessiner(*racine_, 400, 300); });
  }
  void souris(const plateforme::EvenementDEntree& e) {
    app_->executer([&] { cx_.souris(e); });
    image();
  }
  void clic(double x, double y) {
    souris(PointeurDeplace{{x, y}, {}, {}});
    souris(BoutonEnfonce{BoutonSouris::gauche, {x, y}, {}, 1});
    souris(BoutonRelache{BoutonSouris::gauche, {x, y}, {}, 1});
  }
  void touche(const char* t) {
    auto f = plateforme::Frappe::analyser(t);
    app_->executer([&] { return dispatch_.frappe(*f, plateforme_->maintenant()); });
    image();
  }
  void avancer(std::chrono::milliseconds d) {
    plateforme_->deplacer_l_horloge(d);
    image();
  }

  std::unique_ptr<plateforme::essai::PlateformeEssai> plateforme_;
  std::unique_ptr<cadre::Application> app_;
  std::unique_ptr<cadre::SourceDActifs> actifs_;
  std::unique_ptr<plateforme::Fenetre> fenetre_;
  cadre::CarteDesTouches carte_;
  cadre::ArbreDeDispatch dispatch_{carte_};
  cadre::essai::SystemeDeTexteDEssai texte_;
  cadre::ContexteDeFenetre cx_{dispatch_, &texte_};
  std::function<cadre::ElementBoite()> vue;
  std::unique_ptr<cadre::Div> racine_;
};

TEST_F(Pilote, FeuilleRenvoyeeParLeVoileEtEchapSaufPendantSaSortie) {
  int renvois = 0;
  bool fermeture = false;
  vue = [&] {
    Feuille f("f", kit::PSheetTitle{"Titre", "", "Fermer", nullptr, nullptr});
    f.largeur = 200;
    f.fermeture = fermeture;
    f.sur_fermeture = [&](cadre::Application&) { ++renvois; };
    auto corps = cadre::div();
    corps->style([](Style& s) { s.hauteur = Dimension::px(80); });
    f.contenu.push_back(std::move(corps));
    return std::move(f).element();
  };
  image();
  avancer(1s);
  touche("escape");  // the sheet took the focus when it opened
  EXPECT_EQ(renvois, 1);
  clic(200, 150);  // on the panel: not a dismissal
  EXPECT_EQ(renvois, 1);
  touche("escape");
  EXPECT_EQ(renvois, 2);
  touche("a");
  EXPECT_EQ(renvois, 2);
  clic(5, 5);  // on the veil
  EXPECT_EQ(renvois, 3);
  fermeture = true;
  image();
  clic(5, 5);  // the veil listens no more while the sheet leaves
  EXPECT_EQ(renvois, 3);
}

TEST_F(Pilote, LaTabulationResteDansLaFeuille) {
  int dessous = 0, dedans = 0;
  vue = [&] {
    auto page = cadre::div();
    BoutonIcone avant("avant", "bell", "Dessous");
    avant.sur_clic = kit::on_click([&](const cadre::Clic&, cadre::ContexteDeFenetre&, cadre::Application&) { ++dessous; });
    page->enfant(std::move(avant).element());
    Feuille f("f", kit::PSheetTitle{"Titre", "", "Fermer", nullptr, nullptr});
    f.largeur = 200;
    for (int i = 0; i < 2; ++i) {
      BoutonIcone b("dedans-" + std::to_string(i), "check", "Dedans");
      b.sur_clic = kit::on_click([&](const cadre::Clic&, cadre::ContexteDeFenetre&, cadre::Application&) { ++dedans; });
      f.contenu.push_back(std::move(b).element());
    }
    page->enfant(std::move(f).element());
    return page;
  };
  image();
  avancer(1s);
  for (int i = 0; i < 7; ++i) {
    touche(i % 2 ? "shift-tab" : "tab");
    touche("enter");
  }
  EXPECT_EQ(dessous, 0) << "Tab never reaches the button under the veil";
  EXPECT_GT(dedans, 0);
}

TEST_F(Pilote, PseudoParIndexDeStyle) {
  struct Cas {
    std::uint8_t index;
    const char* famille;
    std::uint16_t graisse;
    float taille;
  };
  const Cas cas[] = {{0, "IBM Plex Sans", 500, 12},  {4, "Caveat", 700, 15.6f},
                     {5, "Silkscreen", 400, 11},      {9, "IBM Plex Sans", 500, 12}};
  for (const Cas& c : cas) {
    vue = [&] { return pseudo_stylise("p", "Zoé", 0x112233, c.index, 0x445566, 500, false, *app_); };
    image();
    int lignes = 0;
    for (const auto& p : cx_.scene().primitives())
      if (const auto* l = std::get_if<cadre::LigneDeTexte>(&p)) {
        ++lignes;
        EXPECT_EQ(l->style.famille, c.famille) << int(c.index);
        EXPECT_EQ(l->style.graisse, c.graisse) << int(c.index);
        EXPECT_FLOAT_EQ(l->style.taille, c.taille) << int(c.index);
      }
    EXPECT_EQ(lignes, 3) << "one run a character";
  }
}

TEST_F(Pilote, BoutonIconeCliqueSeulementAvecUnRappel) {
  int clics = 0;
  bool avec = false;
  vue = [&] {
    BoutonIcone b("bi", "bell", "Alertes");
    if (avec) b.sur_clic = kit::on_click([&](const cadre::Clic&, cadre::ContexteDeFenetre&, cadre::Application&) { ++clics; });
    return std::move(b).element();
  };
  image();
  clic(30, 30);
  touche("tab");
  touche("enter");
  EXPECT_EQ(clics, 0);
  avec = true;
  image();
  clic(30, 30);
  EXPECT_EQ(clics, 1);
  touche("enter");
  EXPECT_EQ(clics, 2) << "a live button holds the focus and takes Enter";
}

TEST(BoutonIcone, CouleursParLigne) {
  const kit::PTheme t = kit::PTheme::built_in(false);
  const auto& p = t.palette;
  struct Cas {
    const char* nom;
    bool perso, choisi, teinte, verre;
    Hsla fond, survol, icone;
  };
  const Hsla perso_fond{0.7f, 0.6f, 0.5f, 1}, perso_icone{0, 0, 1, 1};
  const Cas cas[] = {
      {"personnalisé, même choisi en verre", true, true, true, true, perso_fond,
       kit::mix_hsla(perso_fond, Hsla{0, 0, 1, 1}, 0.12f), perso_icone},
      {"choisi teinté", false, true, true, false, p.accent.fois_alpha(0.2f), p.accent_soft, p.accent_strong},
      {"choisi", false, true, false, false, p.accent_soft.avec_alpha(0), p.accent_soft, p.accent_strong},
      {"teinté", false, false, true, false, p.accent.fois_alpha(0.2f), p.hover, p.accent_strong},
      {"teinté en verre: ligne simple", false, false, true, true, p.hover.avec_alpha(0), p.hover, p.ink_secondary},
      {"simple", false, false, false, false, p.hover.avec_alpha(0), p.hover, p.ink_secondary},
  };
  for (const Cas& c : cas) {
    BoutonIcone b("b", "bell", "Alertes");
    if (c.perso) b.couleurs = CouleursDeBouton{perso_fond, perso_icone};
    b.choisi = c.choisi;
    b.teinte = c.teinte;
    b.verre = c.verre;
    const TeintesDeBouton r = teintes_de_bouton(b, t);
    EXPECT_EQ(r.fond, c.fond) << c.nom;
    EXPECT_EQ(r.survol, c.survol) << c.nom;
    EXPECT_EQ(r.icone, c.icone) << c.nom;
  }
  EXPECT_FLOAT_EQ(rayon_du_bouton(32, 1, true), 16);
  EXPECT_FLOAT_EQ(cote_de_l_icone(32, 1), 16);
  EXPECT_FLOAT_EQ(rayon_du_bouton(44, 1, true), 22);
  EXPECT_FLOAT_EQ(cote_de_l_icone(44, 1), 18);
  EXPECT_FLOAT_EQ(cote_de_l_icone(44, 2), 36);
  EXPECT_FLOAT_EQ(rayon_du_bouton(44, 2, false), 16);
}

TEST(PastilleMentions, TextesEtSauts) {
  struct T {
    std::uint64_t compte;
    const char* texte;
  };
  for (const T& t : {T{0, "0"}, T{9, "9"}, T{10, "10"}, T{99, "99"}, T{100, "99+"}, T{18446744073709551615u, "99+"}})
    EXPECT_EQ(texte_de_mentions(t.compte), t.texte);
  // First showing: no jump; 3 → 4 jumps (and keeps its animation while at
  // 4, under the key of 4); back to the same count starts nothing new.
  SautDeMentions s{3, false};
  EXPECT_FALSE(doit_sauter(s, 3));
  EXPECT_TRUE(doit_sauter(s, 4));
  EXPECT_EQ(s.dernier, 4u);
  EXPECT_TRUE(doit_sauter(s, 4));
  EXPECT_EQ(s.dernier, 4u);
}

TEST_F(Pilote, ChampDeSaisieBordeSeulementQuandFocalise) {
  auto saisie = app_->nouvelle_entite<kit::PTextInput>();
  vue = [&] { return champ_de_saisie("champ-recherche", saisie, "magnifying-glass", cx_, *app_); };
  const auto bordure_du_champ = [&]() -> std::optional<cadre::Quadrilatere> {
    for (const auto& p : cx_.scene().primitives())
      if (const auto* q = std::get_if<cadre::Quadrilatere>(&p))
        if (q->bornes.hauteur == 44 && q->bornes.largeur == 300) return *q;
    return std::nullopt;
  };
  image();
  auto sans = bordure_du_champ();
  EXPECT_TRUE(!sans || sans->bordures.haut == 0) << "no border without the focus";
  dispatch_.focaliser(saisie.lire().focus_handle);
  image();
  auto avec = bordure_du_champ();
  ASSERT_TRUE(avec) << "the field keeps its 44 px";
  EXPECT_EQ(avec->bordures.haut, 1);
  EXPECT_EQ(avec->bordures.gauche, 1);
}

TEST_F(Pilote, BandeauProblemeSansProblemeRendLeMemeConteneur) {
  auto c = cadre::div();
  cadre::Div* brut = c.get();
  auto r = bandeau_probleme(std::nullopt, std::move(c), *app_);
  EXPECT_EQ(r.get(), brut);
  // With a problem, one more child under "probleme-<texte>".
  std::optional<std::string> probleme = "Le nom est déjà pris.";
  vue = [&] {
    auto conteneur = cadre::div();
    return bandeau_probleme(probleme, std::move(conteneur), *app_);
  };
  image();
  avancer(1s);  // past its entrance
  bool trouve = false;
  for (const auto& p : cx_.scene().primitives())
    if (const auto* l = std::get_if<cadre::LigneDeTexte>(&p)) trouve |= l->texte == "Le nom est déjà pris.";
  EXPECT_TRUE(trouve);
}

}  // namespace
}  // namespace orvath::composants
