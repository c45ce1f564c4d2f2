// Channels between threads: the blocking FIFO, the asynchronous FIFO and the
// one-shot, with the ends of each side.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "coeur/fil/canal_async.hpp"
#include "coeur/fil/canal_bloquant.hpp"
#include "coeur/fil/tests/outils_fil.hpp"
#include "coeur/fil/un_coup.hpp"

namespace orvath::coeur::fil {
namespace {

using namespace std::chrono_literals;
using essais::executer;

constexpr int nombre_d_envoyeurs = 4;
constexpr int envois_par_fil = 500;

// Each sender's items keep their order, none is lost, and the receiver sees
// the end only after the last item of the last sender.
void verifier_ordre_par_envoyeur(const std::vector<std::pair<int, int>>& recus) {
  ASSERT_EQ(recus.size(), static_cast<std::size_t>(nombre_d_envoyeurs * envois_par_fil));
  std::vector<int> suivant(nombre_d_envoyeurs, 0);
  for (auto [fil, rang] : recus) {
    ASSERT_EQ(rang, suivant[fil]) << "envoyeur " << fil;
    ++suivant[fil];
  }
}

TEST(CanalBloquant, GardeLOrdreDeChaqueEnvoyeurEtSeFermeApresLeDernier) {
  auto [envoyeur, recepteur] = CanalBloquant<std::pair<int, int>>::creer();
  std::vector<std::thread> fils;
  for (int f = 0; f < nombre_d_envoyeurs; ++f) {
    fils.emplace_back([copie = envoyeur, f] {
      for (int i = 0; i < envois_par_fil; ++i) EXPECT_FALSE(copie.envoyer({f, i}).has_value());
    });
  }
  envoyeur.lacher();
  std::vector<std::pair<int, int>> recus;
  while (auto v = recepteur.recevoir()) recus.push_back(*v);
  for (auto& f : fils) f.join();
  verifier_ordre_par_envoyeur(recus);
}

TEST(CanalBloquant, UnRecepteurPartiRendLEnvoiEtVideLaFile) {
  auto [envoyeur, recepteur] = CanalBloquant<std::shared_ptr<int>>::creer();
  auto en_file = std::make_shared<int>(1);
  EXPECT_FALSE(envoyeur.envoyer(en_file).has_value());
  recepteur.fermer();
  EXPECT_EQ(en_file.use_count(), 1) << "l'élément resté en file est libéré avec le récepteur";
  auto rendu = envoyeur.envoyer(std::make_shared<int>(2));
  ASSERT_TRUE(rendu.has_value());
  EXPECT_EQ(**rendu, 2);
  EXPECT_FALSE(envoyeur.recepteur_present());
}

TEST(CanalBloquant, LAttenteBorneeRendLaMainSansFermer) {
  auto [envoyeur, recepteur] = CanalBloquant<int>::creer();
  const auto debut = std::chrono::steady_clock::now();
  auto [valeur, ferme] = recepteur.recevoir_jusqu_a(debut + 20ms);
  EXPECT_FALSE(valeur.has_value());
  EXPECT_FALSE(ferme);
  EXPECT_GE(std::chrono::steady_clock::now() - debut, 20ms);
  envoyeur.lacher();
  auto [rien, ferme_ensuite] = recepteur.recevoir_jusqu_a(std::chrono::steady_clock::now() + 1s);
  EXPECT_FALSE(rien.has_value());
  EXPECT_TRUE(ferme_ensuite);
}

TEST(CanalAsync, RecoitDePlusieursFilsDansLOrdreDeChacunPuisLaFin) {
  auto [envoyeur, recepteur] = CanalAsync<std::pair<int, int>>::creer();
  std::vector<std::thread> fils;
  for (int f = 0; f < nombre_d_envoyeurs; ++f) {
    fils.emplace_back([copie = envoyeur, f] {
      for (int i = 0; i < envois_par_fil; ++i) {
        EXPECT_FALSE(copie.envoyer({f, i}).has_value());
        if (i % 64 == 0) std::this_thread::yield();
      }
    });
  }
  envoyeur.lacher();
  auto recus = executer([](CanalAsync<std::pair<int, int>>::Recepteur& r)
                            -> boost::asio::awaitable<std::vector<std::pair<int, int>>> {
    std::vector<std::pair<int, int>> recus;
    for (;;) {
      auto v = co_await r.recevoir();
      if (!v) break;
      recus.push_back(*v);
    }
    co_return recus;
  }(recepteur));
  for (auto& f : fils) f.join();
  verifier_ordre_par_envoyeur(recus);
}

TEST(CanalAsync, UnRecepteurFermeRendLesEnvois) {
  auto [envoyeur, recepteur] = CanalAsync<std::string>::creer();
  recepteur.fermer();
  auto rendu = envoyeur.envoyer("x");
  ASSERT_TRUE(rendu.has_value());
  EXPECT_EQ(*rendu, "x");
}

TEST(UnCoup, LaValeurEnvoyeeDUnAutreFilReveilleLAttente) {
  auto [envoi, reception] = UnCoup<std::string>::creer();
  std::thread expediteur([envoi = std::move(envoi)]() mutable {
    std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(envoi.envoyer("réponse"));
  });
  auto recu = executer(reception.recevoir());
  expediteur.join();
  ASSERT_TRUE(recu.has_value());
  EXPECT_EQ(*recu, "réponse");
}

TEST(UnCoup, UnEnvoyeurLacheSansValeurDitQueRienNeViendra) {
  auto [envoi, reception] = UnCoup<int>::creer();
  std::thread expediteur([envoi = std::move(envoi)]() mutable {
    std::this_thread::sleep_for(5ms);
    envoi = UnCoup<int>::Envoyeur();
  });
  auto recu = executer(reception.recevoir());
  expediteur.join();
  EXPECT_FALSE(recu.has_value());
}

TEST(UnCoup, UneValeurDejaLaEstPriseSansAttendre) {
  auto [envoi, reception] = UnCoup<int>::creer();
  EXPECT_TRUE(envoi.envoyer(7));
  EXPECT_EQ(executer(reception.recevoir()), std::optional<int>(7));
}

TEST(UnCoup, LEnvoyeurSaitQueSonAttentePartieEtLaValeurEstLachee) {
  auto [envoi, reception] = UnCoup<std::shared_ptr<int>>::creer();
  {
    // The awaiting coroutine is dropped with its runtime before any answer.
    boost::asio::io_context contexte(1);
    boost::asio::co_spawn(contexte, [](UnCoup<std::shared_ptr<int>>::Recepteur r) -> boost::asio::awaitable<void> {
      (void)co_await r.recevoir();
      ADD_FAILURE() << "l'attente ne doit jamais reprendre";
    }(std::move(reception)), [](std::exception_ptr) {});
    contexte.run_for(5ms);
    EXPECT_FALSE(envoi.recepteur_parti());
  }
  EXPECT_TRUE(envoi.recepteur_parti());
  auto valeur = std::make_shared<int>(3);
  EXPECT_FALSE(envoi.envoyer(valeur));
  EXPECT_EQ(valeur.use_count(), 1) << "la valeur non livrée n'est pas gardée";
}

}  // namespace
}  // namespace orvath::coeur::fil
