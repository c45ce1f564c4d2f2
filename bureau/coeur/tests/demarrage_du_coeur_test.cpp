// The host's start on a core: the host of an open account, the refusal
// while no account is open, the registration slot filled once, and nothing
// posted once the stop is announced.

#include "bureau/coeur/demarrage_du_coeur.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "bureau/coeur/tests/coeur_ouvrable.hpp"

namespace orvath::bureau {
namespace {

using coeur::compte::SuiviDuCompte;
using essai::CoeurOuvrable;

long lignes_ouvert(const CoeurOuvrable& coeur) {
  return std::count(coeur.compte->lignes.begin(), coeur.compte->lignes.end(), std::string(texte_coeur_ouvert));
}

TEST(DemarrageDuCoeur, SansCompteOuvertLeCoeurNEstPasPret) {
  const std::function<void(SuiviDuCompte&)> issues[] = {
      [](SuiviDuCompte& s) { s.sans_compte(); },
      [](SuiviDuCompte& s) { s.bloquer("le coffre des secrets ne se lit pas : fermé"); },
  };
  for (const auto& issue : issues) {
    CoeurOuvrable coeur(issue);
    ASSERT_TRUE(coeur.ouvrir()) << "l'ouverture est finie";
    const auto hote = coeur::essais::executer(ouvrir_compte_du_coeur(coeur.pieces()));
    ASSERT_FALSE(hote);
    EXPECT_EQ(hote.error(), "Le compte n'est pas encore prêt.");
    EXPECT_EQ(lignes_ouvert(coeur), 0);
    EXPECT_EQ(coeur.maitre->hote_inscrit(), nullptr);
  }
}

TEST(DemarrageDuCoeur, LePremierHoteResteInscrit) {
  CoeurOuvrable coeur([](SuiviDuCompte& s) { s.ouvrir(); });
  std::shared_ptr<ContexteDuCoeur> premier;
  {
    auto issue = coeur.ouvrir();
    ASSERT_TRUE(issue && std::holds_alternative<std::shared_ptr<ContexteDuCoeur>>(*issue));
    premier = std::get<std::shared_ptr<ContexteDuCoeur>>(std::move(*issue));
  }
  EXPECT_EQ(premier->maitre, coeur.maitre);
  EXPECT_NE(premier->app, nullptr);
  EXPECT_EQ(lignes_ouvert(coeur), 1);
  EXPECT_EQ(coeur.maitre->hote_inscrit(), premier);

  // A second start gives a host of its own; the slot keeps the first.
  auto second = coeur::essais::executer(ouvrir_compte_du_coeur(coeur.pieces()));
  ASSERT_TRUE(second) << second.error();
  EXPECT_NE(*second, premier);
  EXPECT_EQ((*second)->app, premier->app) << "le contexte de l'app est celui du maître";
  EXPECT_EQ(coeur.maitre->hote_inscrit(), premier);
  EXPECT_EQ(lignes_ouvert(coeur), 2);

  // Once the first is gone the slot has no host, and stays filled.
  premier.reset();
  EXPECT_EQ(coeur.maitre->hote_inscrit(), nullptr);
  auto troisieme = coeur::essais::executer(ouvrir_compte_du_coeur(coeur.pieces()));
  ASSERT_TRUE(troisieme);
  EXPECT_EQ(coeur.maitre->hote_inscrit(), nullptr);
}

TEST(DemarrageDuCoeur, ApresLArretRienNEstPoste) {
  CoeurOuvrable coeur([](SuiviDuCompte& s) { s.ouvrir(); });
  coeur.arret->annoncer();
  const auto hote = coeur::essais::executer(ouvrir_compte_du_coeur(coeur.pieces()));
  ASSERT_FALSE(hote);
  EXPECT_EQ(hote.error(), "le cœur s'arrête");
  EXPECT_EQ(lignes_ouvert(coeur), 0);
  EXPECT_EQ(coeur.maitre->hote_inscrit(), nullptr);
}

// Many openings at once on the environment's two threads, each awaiting
// master-thread answers: none may lose its wake-up and wait for ever.
TEST(DemarrageDuCoeur, DesOuverturesSimultaneesAboutissentToutes) {
  constexpr int fils = 8;
  constexpr int ouvertures_par_fil = 12;
  std::atomic<int> abouties{0};
  std::vector<std::thread> lanceurs;
  for (int f = 0; f < fils; ++f) {
    lanceurs.emplace_back([&abouties, f] {
      for (int i = 0; i < ouvertures_par_fil; ++i) {
        CoeurOuvrable coeur([ouvert = (f + i) % 2 == 0](SuiviDuCompte& s) {
          if (ouvert) s.ouvrir(); else s.sans_compte();
        });
        if (coeur.ouvrir()) abouties.fetch_add(1);
      }
    });
  }
  for (auto& l : lanceurs) l.join();
  EXPECT_EQ(abouties.load(), fils * ouvertures_par_fil);
}

}  // namespace
}  // namespace orvath::bureau
