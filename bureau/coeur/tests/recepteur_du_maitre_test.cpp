// The desktop's hook receiver over a started core: the line reaches the
// master thread, the outcome comes back, and a lost or silent job ends the
// wait.

#include <gtest/gtest.h>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <atomic>
#include <thread>

#include "bureau/coeur/recepteur_du_maitre.hpp"
#include "bureau/coeur/tests/maitre_d_essai.hpp"
#include "coeur/fil/fil_nomme.hpp"

namespace orvath::bureau {
namespace {

using namespace std::chrono_literals;
using coeur::claude_code::SuiteDeRequete;

TEST(RecepteurDuMaitre, IssuesVenuesDuFilMaitre) {
  essai::MaitreDEssai maitre;
  std::atomic<bool> sur_le_maitre = false;
  auto recepteur = recepteur_sur_fil_maitre(
      maitre.partage(), [&](coeur::ContexteDuMaitre, std::string ligne) -> boost::asio::awaitable<SuiteDeRequete> {
        sur_le_maitre = coeur::identite_du_fil_courant() == (*maitre).identite_du_maitre();
        if (ligne == "rien") co_return SuiteDeRequete::rien();
        if (ligne.starts_with("attendre ")) co_return SuiteDeRequete::attendre(ligne.substr(9));
        co_return SuiteDeRequete::ligne("{\"vu\":" + std::to_string(ligne.size()) + "}\n");
      });

  auto repondre = recepteur("abc");
  ASSERT_TRUE(repondre);
  EXPECT_EQ(repondre->genre, IssueCrochet::Genre::repondre);
  EXPECT_EQ(repondre->texte, "{\"vu\":3}\n");
  EXPECT_TRUE(sur_le_maitre);
  auto attendre = recepteur("attendre 5F0C");
  ASSERT_TRUE(attendre);
  EXPECT_EQ(attendre->genre, IssueCrochet::Genre::attendre);
  EXPECT_EQ(attendre->texte, "5F0C");
  auto rien = recepteur("rien");
  ASSERT_TRUE(rien);
  EXPECT_EQ(rien->genre, IssueCrochet::Genre::silence);

  // Connection threads call it at once.
  std::vector<std::thread> fils;
  std::atomic<int> justes = 0;
  for (int i = 0; i < 8; ++i) {
    fils.emplace_back([&, i] {
      const std::string ligne(static_cast<std::size_t>(i + 1), 'x');
      auto issue = recepteur(ligne);
      if (issue && issue->texte == "{\"vu\":" + std::to_string(i + 1) + "}\n") ++justes;
    });
  }
  for (auto& f : fils) f.join();
  EXPECT_EQ(justes, 8);
}

TEST(RecepteurDuMaitre, TacheSansIssueOuTropLongue) {
  essai::MaitreDEssai maitre;
  auto recepteur = recepteur_sur_fil_maitre(
      maitre.partage(),
      [](coeur::ContexteDuMaitre, std::string) -> boost::asio::awaitable<SuiteDeRequete> {
        boost::asio::steady_timer minuterie(co_await boost::asio::this_coro::executor, 20s);
        co_await minuterie.async_wait(boost::asio::use_awaitable);
        co_return SuiteDeRequete::ligne("tard\n");
      },
      300ms);
  const auto debut = std::chrono::steady_clock::now();
  auto lente = recepteur("lente");
  ASSERT_FALSE(lente);
  EXPECT_EQ(lente.error(), texte_maitre_muet);
  EXPECT_LT(std::chrono::steady_clock::now() - debut, 5s);
}

TEST(RecepteurDuMaitre, RienNEstPosteUneFoisLArretAnnonce) {
  // A connection that comes while the core stops is closed unanswered and
  // never reaches the master thread (which may have ended already).
  essai::MaitreDEssai maitre;
  auto arret = std::make_shared<ArretDuCoeur>();
  std::atomic<int> recues = 0;
  auto recepteur = recepteur_sur_fil_maitre(
      maitre.partage(),
      [&](coeur::ContexteDuMaitre, std::string) -> boost::asio::awaitable<SuiteDeRequete> {
        ++recues;
        co_return SuiteDeRequete::ligne("vu\n");
      },
      5s, arret);
  ASSERT_TRUE(recepteur("avant"));
  EXPECT_EQ(recues, 1);
  arret->annoncer();
  auto apres = recepteur("apres");
  ASSERT_FALSE(apres);
  EXPECT_EQ(apres.error(), texte_coeur_arrete);
  EXPECT_EQ(recues, 1);
}

TEST(RecepteurDuMaitre, TacheAbandonneeParLeFilMaitre) {
  // The master thread ends while the intake waits: the task is dropped
  // where it stands, and the waiting connection learns it at once.
  std::optional<essai::MaitreDEssai> maitre(std::in_place);
  std::atomic<bool> commencee = false;
  auto recepteur = recepteur_sur_fil_maitre(
      maitre->partage(),
      [&](coeur::ContexteDuMaitre, std::string) -> boost::asio::awaitable<SuiteDeRequete> {
        commencee = true;
        boost::asio::steady_timer minuterie(co_await boost::asio::this_coro::executor, 30s);
        co_await minuterie.async_wait(boost::asio::use_awaitable);
        co_return SuiteDeRequete::ligne("jamais\n");
      },
      20s);
  std::expected<IssueCrochet, std::string> issue;
  std::thread connexion([&] { issue = recepteur("x"); });
  while (!commencee) std::this_thread::sleep_for(1ms);
  const auto debut = std::chrono::steady_clock::now();
  maitre.reset();
  connexion.join();
  ASSERT_FALSE(issue);
  EXPECT_EQ(issue.error(), coeur::texte_tache_du_maitre_perdue);
  EXPECT_LT(std::chrono::steady_clock::now() - debut, 5s);
}

TEST(IssueDeLaSuite, Correspondance) {
  EXPECT_EQ(issue_de_la_suite(SuiteDeRequete::rien()).genre, IssueCrochet::Genre::silence);
  const IssueCrochet ligne = issue_de_la_suite(SuiteDeRequete::ligne("{}\n"));
  EXPECT_EQ(ligne.genre, IssueCrochet::Genre::repondre);
  EXPECT_EQ(ligne.texte, "{}\n");
  const IssueCrochet attente = issue_de_la_suite(SuiteDeRequete::attendre("id"));
  EXPECT_EQ(attente.genre, IssueCrochet::Genre::attendre);
  EXPECT_EQ(attente.texte, "id");
}

}  // namespace
}  // namespace orvath::bureau
