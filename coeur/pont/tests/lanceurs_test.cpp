// The bridge's launchers on the master thread: one waiter for the messaging
// engine however often it is asked for, the background run of a request,
// and the all-topics reload.

#include "coeur/pont/lanceurs.hpp"

#include <gtest/gtest.h>

#include "coeur/fil/taches_locales.hpp"
#include "coeur/reglages.hpp"
#include "coeur/pont/tests/outils_pont.hpp"
#include "coeur/pont/tous_les_sujets.hpp"
#include "donnees/magasin.hpp"
#include "tests/soutien/dossier_temporaire.hpp"

namespace orvath::coeur::pont {
namespace {

using namespace std::chrono_literals;
using essais::CoeurAvecPont;
using Sujets = std::vector<std::string>;

// Runs `f(contexte)` on the master thread and waits for its result.
template <class F>
auto sur_le_maitre(CoeurAvecPont& coeur, F f) {
  using R = decltype(f(std::declval<ContexteDuMaitre&>()));
  return attendre_sur_fil_maitre(coeur.maitre(), [f = std::move(f)](ContexteDuMaitre c) mutable
                                                      -> boost::asio::awaitable<R> { co_return f(c); });
}

TEST(PontLanceurs, UnSeulGuetteurDuMoteurQuelQueSoitLeNombreDAppels) {
  CoeurAvecPont coeur(Pont::creer());
  auto moteur = std::make_shared<CaseDuMoteur>();
  using Garde = CaseDuMoteur::Garde;
  auto tenue = std::make_shared<std::optional<Garde>>();

  sur_le_maitre(coeur, [&](ContexteDuMaitre& c) {
    *tenue = moteur->essayer();
    for (int i = 0; i < 3; ++i) signaler_apres_moteur(c, moteur);
    return 0;
  });
  // The test's reference, and one placed task's.
  EXPECT_EQ(moteur.use_count(), 2);
  EXPECT_TRUE(sur_le_maitre(coeur, [](ContexteDuMaitre& c) { return c.etat->emprunter()->attente_du_moteur_en_cours; }));
  EXPECT_EQ(coeur.sujets.apres_un_moment(), Sujets{});

  sur_le_maitre(coeur, [&](ContexteDuMaitre&) {
    tenue->reset();
    return 0;
  });
  EXPECT_EQ(coeur.sujets.attendre(2), (Sujets{"messages", "compte"}));
  EXPECT_FALSE(sur_le_maitre(coeur, [](ContexteDuMaitre& c) { return c.etat->emprunter()->attente_du_moteur_en_cours; }));
  EXPECT_EQ(moteur.use_count(), 1);

  // Once that task ended, a new call places a new one.
  sur_le_maitre(coeur, [&](ContexteDuMaitre& c) {
    *tenue = moteur->essayer();
    signaler_apres_moteur(c, moteur);
    return 0;
  });
  EXPECT_EQ(moteur.use_count(), 2);
  sur_le_maitre(coeur, [&](ContexteDuMaitre&) {
    tenue->reset();
    return 0;
  });
}

TEST(PontLanceurs, UneRequeteEnFondMarqueSesSujetsQuandElleReussit) {
  CoeurAvecPont coeur(Pont::creer());
  auto issue = [](ReponseDePont r) -> boost::asio::awaitable<ReponseDePont> {
    co_await essais::dormir(1ms);
    co_return r;
  };
  sur_le_maitre(coeur, [&](ContexteDuMaitre& c) {
    lancer_sur_fil_maitre(requete_en_fond(c, issue(ReponseDePont::erreur("Pas de réseau."))));
    lancer_sur_fil_maitre(requete_en_fond(c, issue(ReponseDePont::reponse("{}", {"jour", "meteo"}))));
    return 0;
  });
  EXPECT_EQ(coeur.sujets.attendre(2), (Sujets{"jour", "meteo"}));
  EXPECT_EQ(coeur.sujets.apres_un_moment(), (Sujets{"jour", "meteo"}));
}

TEST(PontLanceurs, LeRechargementMarqueToutLeCatalogueEtLacheLesServices) {
  CoeurAvecPont coeur(Pont::creer());
  orvath::essais::DossierTemporaire dossier;
  Reglages reglages(dossier / "reglages.plist", std::make_shared<donnees::Magasin>());
  reglages.ecrire("zerval-web", true);
  auto temoin = std::make_shared<int>(0);

  const bool ecrit = sur_le_maitre(coeur, [&](ContexteDuMaitre& c) {
    {
      auto etat = c.etat->emprunter();
      etat->sources_inscrites = true;
      // Non-empty references that share the witness's count.
      etat->position = std::shared_ptr<PartageDePosition>(temoin, nullptr);
      etat->moderation = std::shared_ptr<EtatModeration>(temoin, nullptr);
      etat->vie = std::shared_ptr<Vie>(temoin, nullptr);
      etat->bureau = std::shared_ptr<EtatBureau>(temoin, nullptr);
      etat->communautes = std::shared_ptr<EtatDesCommunautes>(temoin, nullptr);
      etat->resynchronisation = std::shared_ptr<EtatDeResynchronisation>(temoin, nullptr);
    }
    return signaler_tous_les_sujets(c, &reglages);
  });
  EXPECT_TRUE(ecrit);
  EXPECT_TRUE(std::filesystem::exists(dossier / "reglages.plist"));
  EXPECT_EQ(temoin.use_count(), 1);
  EXPECT_FALSE(sur_le_maitre(coeur, [](ContexteDuMaitre& c) { return c.etat->emprunter()->sources_inscrites; }));

  const auto catalogue = catalogue_des_sujets();
  const Sujets attendus(catalogue.begin(), catalogue.end());
  ASSERT_EQ(attendus.size(), 35u);
  EXPECT_EQ(attendus.front(), "compte");
  EXPECT_EQ(attendus.back(), "veyla.propositions");
  EXPECT_EQ(coeur.sujets.attendre(attendus.size()), attendus);
}

}  // namespace
}  // namespace orvath::coeur::pont
