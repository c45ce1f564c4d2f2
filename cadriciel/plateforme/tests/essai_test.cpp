// The headless platform: what tests of the framework rely on.
#include <gtest/gtest.h>

#include <vector>

#include "cadriciel/plateforme/essai/fenetre_essai.hpp"
#include "cadriciel/plateforme/essai/plateforme_essai.hpp"
#include "outils_x11.hpp"

namespace orvath::cadriciel::plateforme {
namespace {

using namespace std::chrono_literals;
using essai::FenetreEssai;
using essai::PlateformeEssai;
using essais::options_de_fenetre;

class EssaiTest : public ::testing::Test {
 protected:
  void SetUp() override { plateforme_ = PlateformeEssai::creer().value(); }
  std::unique_ptr<Fenetre> ouvrir(OptionsDeFenetre o = options_de_fenetre("essai", {800, 600})) {
    return plateforme_->ouvrir_fenetre(o).value();
  }
  FenetreEssai& essai(Fenetre& f) { return static_cast<FenetreEssai&>(f); }
  std::unique_ptr<PlateformeEssai> plateforme_;
};

TEST_F(EssaiTest, LesMinuteriesPartentDansLOrdreAvecLHorlogeASonEcheance) {
  std::vector<std::pair<int, Instant>> parties;
  auto& b = plateforme_->boucle();
  const Instant debut = plateforme_->maintenant();
  b.minuterie(30ms, [&] { parties.push_back({3, plateforme_->maintenant()}); });
  b.minuterie(10ms, [&] {
    parties.push_back({1, plateforme_->maintenant()});
    // A timer set by a timer counts from the clock at its deadline.
    b.minuterie(5ms, [&] { parties.push_back({2, plateforme_->maintenant()}); });
  });
  b.minuterie(100ms, [&] { parties.push_back({4, plateforme_->maintenant()}); });
  plateforme_->avancer(50ms);
  ASSERT_EQ(parties.size(), 3u);
  EXPECT_EQ(parties[0], (std::pair{1, debut + 10ms}));
  EXPECT_EQ(parties[1], (std::pair{2, debut + 15ms}));
  EXPECT_EQ(parties[2], (std::pair{3, debut + 30ms}));
  EXPECT_EQ(plateforme_->maintenant(), debut + 50ms);
  plateforme_->avancer(50ms);
  ASSERT_EQ(parties.size(), 4u);
}

TEST_F(EssaiTest, ExecuterLanceLeDemarrageEtCeQuIlPublie) {
  std::vector<int> ordre;
  plateforme_->executer([&] {
    ordre.push_back(1);
    plateforme_->boucle().publier([&] { ordre.push_back(2); });
    plateforme_->boucle().minuterie(0ms, [&] { ordre.push_back(3); });
    plateforme_->boucle().minuterie(1ms, [&] { ordre.push_back(4); });
  });
  // A task posted during a turn waits for the next one, after the timers
  // already due in this turn; the clock stands still, so the 1 ms timer
  // waits.
  EXPECT_EQ(ordre, (std::vector<int>{1, 3, 2}));
  plateforme_->avancer(1ms);
  EXPECT_EQ(ordre, (std::vector<int>{1, 3, 2, 4}));
}

TEST_F(EssaiTest, LesFrappesSimuleesArriventAuProgramme) {
  auto f = ouvrir();
  std::vector<std::string> recues;
  std::vector<std::string> textes;
  f->sur_entree = [&](const EvenementDEntree& e) {
    if (const auto* t = std::get_if<ToucheEnfoncee>(&e)) {
      recues.push_back(t->frappe.texte());
      if (t->frappe.caractere) textes.push_back(*t->frappe.caractere);
      return t->frappe.touche != "escape";
    }
    return false;
  };
  EXPECT_EQ(essai(*f).simuler_frappe("ctrl-shift-left").value(), true);
  EXPECT_EQ(essai(*f).simuler_frappe("escape").value(), false);
  EXPECT_FALSE(essai(*f).simuler_frappe("ctrl-zz").has_value());
  essai(*f).simuler_saisie("Aé b");
  EXPECT_EQ(recues, (std::vector<std::string>{"ctrl-shift-left", "escape", "shift-a", "é", "space", "b"}));
  EXPECT_EQ(textes, (std::vector<std::string>{"A", "é", " ", "b"}));
}

TEST_F(EssaiTest, LePointeurSimuleEstSuiviParLaFenetre) {
  auto f = ouvrir();
  essai(*f).simuler(PointeurDeplace{{12, 34}, {}, std::nullopt});
  EXPECT_EQ(f->position_du_pointeur(), (Point{12, 34}));
  essai(*f).simuler(BoutonEnfonce{BoutonSouris::gauche, {15, 30}, Modificateurs{.ctrl = true}, 1});
  EXPECT_EQ(f->position_du_pointeur(), (Point{15, 30}));
  EXPECT_TRUE(f->modificateurs().ctrl);
  essai(*f).simuler(PointeurSorti{{-1, 5}, {}});
  EXPECT_FALSE(f->position_du_pointeur().has_value());
}

TEST_F(EssaiTest, LaFermetureDemandeePeutEtreRefuseeEtNePrevientQuUneFois) {
  auto f = ouvrir();
  bool accepter = false;
  int fermetures = 0;
  f->sur_demande_de_fermeture = [&] { return accepter; };
  f->sur_fermeture = [&] { ++fermetures; };
  EXPECT_FALSE(essai(*f).simuler_demande_de_fermeture());
  EXPECT_EQ(plateforme_->fenetres().size(), 1u);
  accepter = true;
  EXPECT_TRUE(essai(*f).simuler_demande_de_fermeture());
  f->fermer();
  EXPECT_EQ(fermetures, 1);
  EXPECT_TRUE(plateforme_->fenetres().empty());
  // A closed window takes no more input.
  bool recu = false;
  f->sur_entree = [&](const EvenementDEntree&) { return recu = true; };
  EXPECT_FALSE(essai(*f).simuler(PointeurDeplace{}));
  EXPECT_FALSE(recu);
}

TEST_F(EssaiTest, LesImagesDemandeesSontRegroupeesEtCessentALaFermeture) {
  auto f = ouvrir();
  int dessins = 0;
  f->sur_dessin = [&] { ++dessins; };
  f->demander_image();
  f->demander_image();
  essai(*f).simuler_redimensionnement({640, 480}, 2.0);
  plateforme_->executer_en_attente();
  EXPECT_EQ(dessins, 1);
  EXPECT_EQ(f->taille(), (Taille{640, 480}));
  EXPECT_EQ(f->echelle(), 2.0);
  f->demander_image();
  f->fermer();
  plateforme_->executer_en_attente();
  EXPECT_EQ(dessins, 1);
  // Dropped with a drawing still posted: the drawing finds it gone.
  auto g = ouvrir();
  g->sur_dessin = [&] { ++dessins; };
  g->demander_image();
  g.reset();
  plateforme_->executer_en_attente();
  EXPECT_EQ(dessins, 1);
}

TEST_F(EssaiTest, LesDecorationsSuiventLeTuilageEtLeChoixDuServeur) {
  auto o = options_de_fenetre("cadre", {800, 600});
  o.decorations = DecorationsVoulues::client;
  auto f = ouvrir(o);
  EXPECT_EQ(f->decorations(), (Decorations{DecorationsClient{Tuilage{}}}));
  essai(*f).simuler_tuilage(Tuilage{true, true, false, true});
  EXPECT_EQ(f->decorations(), (Decorations{DecorationsClient{Tuilage{true, true, false, true}}}));
  f->basculer_maximisation();
  EXPECT_TRUE(f->est_maximisee());
  EXPECT_EQ(f->decorations(), (Decorations{DecorationsClient{Tuilage::complet()}}));
  essai(*f).simuler_decorations_serveur(true);
  EXPECT_EQ(f->decorations(), (Decorations{DecorationsServeur{}}));
  f->commencer_redimensionnement(BordDeRedimensionnement::haut_gauche);
  EXPECT_EQ(essai(*f).redimensionnements_commences(),
            (std::vector<BordDeRedimensionnement>{BordDeRedimensionnement::haut_gauche}));
}

TEST_F(EssaiTest, SansOrigineLaFenetreEstCentreeSurLEcranPrincipal) {
  plateforme_->simuler_ecrans({Ecran{1, "gauche", {{0, 0}, {1024, 768}}, false},
                               Ecran{2, "droite", {{1024, 0}, {2560, 1440}}, true}});
  auto f = ouvrir(options_de_fenetre("centrée", {1240, 820}));
  EXPECT_EQ(f->limites().origine, (Point{1024 + (2560 - 1240) / 2.0, (1440 - 820) / 2.0}));
  plateforme_->simuler_ecrans({});
  EXPECT_FALSE(plateforme_->ecran_principal().has_value());
}

TEST_F(EssaiTest, LApparenceChangeeEstAnnonceeAuxFenetres) {
  auto f = ouvrir();
  std::vector<Apparence> vues;
  f->sur_changement_d_apparence = [&](Apparence a) { vues.push_back(a); };
  plateforme_->simuler_apparence(Apparence::sombre);
  plateforme_->simuler_apparence(Apparence::sombre);
  plateforme_->simuler_apparence(Apparence::claire_vibrante);
  EXPECT_EQ(vues, (std::vector<Apparence>{Apparence::sombre, Apparence::claire_vibrante}));
  EXPECT_FALSE(est_sombre(f->apparence()));
}

TEST_F(EssaiTest, LesSelectionsSontDistinctesEtRemplaceesParUnAutreProgramme) {
  ASSERT_TRUE(plateforme_->ecrire_selection(Selection::presse_papiers, "copié").has_value());
  EXPECT_EQ(plateforme_->lire_selection(Selection::presse_papiers).value(), "copié");
  EXPECT_FALSE(plateforme_->lire_selection(Selection::primaire).value().has_value());
  plateforme_->simuler_selection_externe(Selection::presse_papiers, "d'ailleurs");
  EXPECT_EQ(plateforme_->lire_selection(Selection::presse_papiers).value(), "d'ailleurs");
  plateforme_->simuler_selection_externe(Selection::presse_papiers, std::nullopt);
  EXPECT_FALSE(plateforme_->lire_selection(Selection::presse_papiers).value().has_value());
}

TEST_F(EssaiTest, UnEchecDOuvertureSimuleEstRenduUneFois) {
  plateforme_->simuler_echec_d_ouverture(Erreur{"pas de fenêtre"});
  auto r = plateforme_->ouvrir_fenetre(options_de_fenetre("x", {10, 10}));
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message, "pas de fenêtre");
  EXPECT_TRUE(plateforme_->ouvrir_fenetre(options_de_fenetre("x", {10, 10})).has_value());
}

}  // namespace
}  // namespace orvath::cadriciel::plateforme
