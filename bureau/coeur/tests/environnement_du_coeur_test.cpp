// The core environment and the account state reading over a started core.

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <future>
#include <set>

#include "bureau/coeur/arret_du_coeur.hpp"
#include "bureau/coeur/environnement_du_coeur.hpp"
#include "bureau/coeur/etat_du_compte.hpp"
#include "bureau/coeur/tests/maitre_d_essai.hpp"
#include "coeur/fil/fil_nomme.hpp"

namespace orvath::bureau {
namespace {

using namespace std::chrono_literals;

// Runs `tache` on the core environment and waits for its result.
template <class T>
T dans_l_environnement(std::function<boost::asio::awaitable<T>()> tache) {
  std::promise<T> promesse;
  auto resultat = promesse.get_future();
  lancer_dans_l_environnement([](std::function<boost::asio::awaitable<T>()> t, std::promise<T> p)
                                  -> boost::asio::awaitable<void> { p.set_value(co_await t()); }(
                                      std::move(tache), std::move(promesse)));
  EXPECT_EQ(resultat.wait_for(10s), std::future_status::ready);
  return resultat.get();
}

TEST(EnvironnementDuCoeur, DeuxFilsNommesAGrandePile) {
  struct Fil {
    std::string nom;
    std::size_t pile = 0;
    pthread_t id{};
  };
  std::mutex verrou;
  std::vector<Fil> vus;
  // Tasks that block their thread until both threads are seen busy.
  std::atomic<int> entrees = 0;
  std::vector<std::future<void>> fins;
  for (int i = 0; i < 2; ++i) {
    auto promesse = std::make_shared<std::promise<void>>();
    fins.push_back(promesse->get_future());
    lancer_dans_l_environnement([](std::mutex& v, std::vector<Fil>& liste, std::atomic<int>& n,
                                   std::shared_ptr<std::promise<void>> p) -> boost::asio::awaitable<void> {
      pthread_attr_t attributs;
      pthread_getattr_np(pthread_self(), &attributs);
      std::size_t taille = 0;
      pthread_attr_getstacksize(&attributs, &taille);
      pthread_attr_destroy(&attributs);
      {
        std::lock_guard garde(v);
        liste.push_back({std::string(coeur::nom_du_fil_courant()), taille, pthread_self()});
      }
      ++n;
      const auto limite = std::chrono::steady_clock::now() + 5s;
      while (n < 2 && std::chrono::steady_clock::now() < limite) std::this_thread::yield();
      p->set_value();
      co_return;
    }(verrou, vus, entrees, promesse));
  }
  for (auto& f : fins) ASSERT_EQ(f.wait_for(10s), std::future_status::ready);
  ASSERT_EQ(vus.size(), 2u);
  EXPECT_FALSE(pthread_equal(vus[0].id, vus[1].id)) << "two workers";
  for (const Fil& f : vus) {
    EXPECT_EQ(f.nom, "orvath-coeur");
    EXPECT_GE(f.pile, 64u * 1024u * 1024u);
  }
}

TEST(EtatDuCompte, LectureDuDocument) {
  std::string reponse;
  std::mutex verrou;
  std::vector<coeur::RequeteNommee> recues;
  coeur::BranchementsDuMaitre branchements;
  branchements.tache_de_requete = [&](coeur::ContexteDuMaitre,
                                      coeur::RequeteNommee requete) -> boost::asio::awaitable<std::string> {
    std::lock_guard garde(verrou);
    recues.push_back(requete);
    co_return reponse;
  };
  essai::MaitreDEssai maitre(branchements);

  ArretDuCoeur arret;
  reponse = R"({"phase":"vide","probleme":"la clé manque"})";
  const LectureDeLEtat lue =
      dans_l_environnement<LectureDeLEtat>([&]() { return lire_etat_du_compte(*maitre, arret); });
  EXPECT_FALSE(lue.arrete);
  const std::optional<donnees::ValeurRequete>& etat = lue.etat;
  ASSERT_TRUE(etat);
  const donnees::ValeurRequete* probleme = etat->trouver("probleme");
  ASSERT_NE(probleme, nullptr);
  ASSERT_NE(probleme->comme_texte(), nullptr);
  EXPECT_EQ(*probleme->comme_texte(), "la clé manque");

  reponse = "pas du json";
  EXPECT_FALSE(dans_l_environnement<LectureDeLEtat>([&]() { return lire_etat_du_compte(*maitre, arret); }).etat);
  std::lock_guard garde(verrou);
  ASSERT_EQ(recues.size(), 2u);
  EXPECT_EQ(recues[0].nom, "compte.etat");
  EXPECT_EQ(recues[0].arguments, "{}");
}

}  // namespace
}  // namespace orvath::bureau
