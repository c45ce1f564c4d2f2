#include "cadriciel/cadre/app/application.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cadriciel/plateforme/essai/plateforme_essai.hpp"

namespace orvath::cadriciel::cadre {
namespace {

using namespace std::chrono_literals;

struct Compteur {
  int valeur = 0;
};
struct Change {
  int nouvelle;
};
struct Autre {};

class ApplicationTest : public ::testing::Test {
 protected:
  std::unique_ptr<plateforme::essai::PlateformeEssai> plateforme_ = plateforme::essai::PlateformeEssai::creer().value();
  Application app_{*plateforme_};
};

TEST_F(ApplicationTest, UneTacheSurUneEntiteDisparueSeTermineSansRien) {
  auto compteur = app_.nouvelle_entite<Compteur>();
  int executions = 0;
  app_.lancer_pour<Compteur>(compteur.faible(), [&](Compteur& c, ContexteDEntite<Compteur>&) {
        ++c.valeur;
        ++executions;
      }).detacher();
  const auto faible = compteur.faible();
  app_.lancer_pour<Compteur>(faible, [&](Compteur&, ContexteDEntite<Compteur>&) { ++executions; }).detacher();
  plateforme_->executer_en_attente();
  EXPECT_EQ(executions, 2);
  EXPECT_EQ(compteur.lire().valeur, 1);

  app_.lancer_pour<Compteur>(faible, [&](Compteur&, ContexteDEntite<Compteur>&) { ++executions; }).detacher();
  compteur = app_.nouvelle_entite<Compteur>();  // the last strong handle of the first one goes
  EXPECT_FALSE(faible.existe());
  plateforme_->executer_en_attente();
  EXPECT_EQ(executions, 2);
  // An update through the weak handle says why it did nothing.
  const auto r = app_.mettre_a_jour(faible, [](Compteur& c, ContexteDEntite<Compteur>&) { return c.valeur; });
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message, "l'élément n'existe plus");
}

TEST_F(ApplicationTest, UneTacheLacheeAvantDeTournerNeTourneJamais) {
  std::vector<std::string> ordre;
  {
    Tache lachee = app_.lancer([&](Application&) { ordre.push_back("lâchée"); });
  }
  Tache gardee = app_.lancer([&](Application&) { ordre.push_back("gardée"); });
  app_.lancer([&](Application&) { ordre.push_back("détachée"); }).detacher();
  Tache minuterie_lachee = app_.minuterie(10ms, [&](Application&) { ordre.push_back("minuterie lâchée"); });
  Tache minuterie = app_.minuterie(20ms, [&](Application&) { ordre.push_back("minuterie"); });
  minuterie_lachee = Tache{};
  plateforme_->avancer(50ms);
  EXPECT_EQ(ordre, (std::vector<std::string>{"gardée", "détachée", "minuterie"}));
}

TEST_F(ApplicationTest, LesObservateursVoientUneNotificationParVidage) {
  auto compteur = app_.nouvelle_entite<Compteur>();
  std::vector<int> vues;
  auto abonnement = app_.observer(compteur.id(), [&](Application&) { vues.push_back(compteur.lire().valeur); });
  app_.mettre_a_jour(compteur, [](Compteur& c, ContexteDEntite<Compteur>& cx) {
    c.valeur = 1;
    cx.notifier();
    c.valeur = 2;
    cx.notifier();
  });
  // After the update, once, with the final state.
  EXPECT_EQ(vues, (std::vector<int>{2}));
  abonnement = Abonnement{};
  app_.mettre_a_jour(compteur, [](Compteur& c, ContexteDEntite<Compteur>& cx) {
    c.valeur = 3;
    cx.notifier();
  });
  EXPECT_EQ(vues, (std::vector<int>{2}));
}

TEST_F(ApplicationTest, LesEvenementsArriventAuxAbonnesDeLeurType) {
  auto source = app_.nouvelle_entite<Compteur>();
  auto cible = app_.nouvelle_entite<Compteur>();
  std::vector<std::string> journal;
  auto a = app_.abonner<Change>(source.id(), [&, c = cible](const Change& e, Application& app) {
    journal.push_back("change " + std::to_string(e.nouvelle));
    // A subscriber may update another entity: its effects join the flush.
    app.mettre_a_jour(c, [&](Compteur& x, ContexteDEntite<Compteur>& cx) {
      x.valeur = e.nouvelle * 10;
      cx.emettre(Autre{});
    });
  });
  auto b = app_.abonner<Autre>(cible.id(), [&](const Autre&, Application&) { journal.push_back("autre"); });
  auto c = app_.abonner<Autre>(source.id(), [&](const Autre&, Application&) { journal.push_back("autre de la source"); });
  app_.mettre_a_jour(source, [](Compteur& s, ContexteDEntite<Compteur>& cx) {
    s.valeur = 4;
    cx.emettre(Change{4});
    // Nothing is delivered before the update ends.
    EXPECT_EQ(s.valeur, 4);
  });
  EXPECT_EQ(journal, (std::vector<std::string>{"change 4", "autre"}));
  EXPECT_EQ(cible.lire().valeur, 40);
}

TEST_F(ApplicationTest, LesGlobalesPrevenentLeursObservateurs) {
  struct Theme {
    bool sombre = false;
  };
  EXPECT_EQ(app_.global<Theme>(), nullptr);
  EXPECT_FALSE(app_.mettre_a_jour_global<Theme>([](Theme&, Application&) {}));
  int changements = 0;
  auto o = app_.observer_global<Theme>([&](Application&) { ++changements; });
  app_.fixer_global(Theme{});
  EXPECT_TRUE(app_.mettre_a_jour_global<Theme>([](Theme& t, Application&) { t.sombre = true; }));
  EXPECT_TRUE(app_.global<Theme>()->sombre);
  EXPECT_EQ(changements, 2);
}

TEST(Application, UneTacheEnAttenteNeSurvitPasASonApplication) {
  auto plateforme = plateforme::essai::PlateformeEssai::creer().value();
  int executions = 0;
  {
    Application app(*plateforme);
    app.lancer([&](Application&) { ++executions; }).detacher();
    app.minuterie(1ms, [&](Application&) { ++executions; }).detacher();
  }
  plateforme->avancer(5ms);
  EXPECT_EQ(executions, 0);
}

}  // namespace
}  // namespace orvath::cadriciel::cadre

namespace orvath::cadriciel::cadre {
namespace {

// Links from other people's text: only web and mail addresses reach the
// desktop's handler, as one argument; the program's own links go to its
// router; everything else is refused.
TEST(OuvertureDAdresses, SeulsLeWebEtLeCourrielPassentEtCommeUnSeulArgument) {
  auto plateforme = plateforme::essai::PlateformeEssai::creer().value();
  Application app(*plateforme);
  std::vector<std::vector<std::string>> lances;
  std::vector<std::string> routes;
  app.fixer_lanceur([&](const std::vector<std::string>& argv) -> std::expected<void, Erreur> {
    lances.push_back(argv);
    return {};
  });
  struct Cas {
    std::string adresse;
    bool ouverte;
  };
  const Cas cas[] = {
      {"https://exemple.fr/a b;$(rm -rf ~)", true},
      {"HTTP://exemple.fr", true},
      {"mailto:zoe@exemple.fr?subject=Salut", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"/usr/share/applications/evil.desktop", false},
      {"evil.desktop", false},
      {"--help", false},
      {"https://exemple.fr/\nfile:///etc", false},
      {"ht tp://exemple.fr", false},
      {"", false},
  };
  for (const auto& c : cas) {
    const auto avant = lances.size();
    const auto r = app.ouvrir_adresse(c.adresse);
    EXPECT_EQ(r.has_value(), c.ouverte) << c.adresse;
    ASSERT_EQ(lances.size(), avant + (c.ouverte ? 1 : 0)) << c.adresse;
    if (c.ouverte) {
      EXPECT_EQ(lances.back(), (std::vector<std::string>{"xdg-open", c.adresse}));
    } else {
      EXPECT_FALSE(r.error().message.empty());
    }
  }

  // The program's own links: to the router when there is one.
  EXPECT_FALSE(app.ouvrir_adresse("orvath://conversation/12").has_value());
  app.fixer_routeur([&](std::string_view a) { routes.emplace_back(a); });
  EXPECT_TRUE(app.ouvrir_adresse("orvath://conversation/12").has_value());
  EXPECT_TRUE(app.ouvrir_adresse("zerval:salon/3").has_value());
  EXPECT_EQ(routes, (std::vector<std::string>{"orvath://conversation/12", "zerval:salon/3"}));
  EXPECT_EQ(lances.size(), 3u);
}

}  // namespace
}  // namespace orvath::cadriciel::cadre
