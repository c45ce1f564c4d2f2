// The gate: four places, three at most for ordinary requests, waiting
// priority requests first, abandoned waiters skipped.

#include <gtest/gtest.h>

#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>

#include "coeur/relais/client.hpp"
#include "coeur/relais/porte.hpp"

namespace orvath::coeur::relais {
namespace {

// A request at the gate: takes a place, keeps it until told to let go.
struct Demandeur {
  Demandeur(std::string n, bool o) : nom(std::move(n)), ordinaire(o) {}
  std::string nom;
  bool ordinaire;
  bool entre = false;
  PlaceALaPorte place;
};

std::vector<Demandeur> demandeurs(std::initializer_list<std::pair<const char*, bool>> liste) {
  std::vector<Demandeur> d;
  d.reserve(liste.size());
  for (const auto& [nom, ordinaire] : liste) d.emplace_back(nom, ordinaire);
  return d;
}

class PorteDuRelaisTest : public ::testing::Test {
 protected:
  std::shared_ptr<PorteDuRelais> porte = std::make_shared<PorteDuRelais>();
  boost::asio::io_context contexte{1};
  std::vector<std::string> ordre;

  void arriver(Demandeur& d) {
    boost::asio::co_spawn(
        contexte,
        [](std::shared_ptr<PorteDuRelais> porte, Demandeur* d, std::vector<std::string>* ordre)
            -> boost::asio::awaitable<void> {
          auto prise = porte->prendre_place(d->ordinaire);
          d->place = co_await std::move(prise);
          d->entre = true;
          ordre->push_back(d->nom);
        }(porte, &d, &ordre),
        boost::asio::detached);
    contexte.restart();
    contexte.poll();
  }
  void sortir(Demandeur& d) {
    d.place.rendre();
    contexte.restart();
    contexte.poll();
  }
};

TEST_F(PorteDuRelaisTest, QuatrePlacesDontTroisOrdinaires) {
  auto d = demandeurs({{"o1", true}, {"o2", true}, {"o3", true}, {"o4", true}, {"p1", false}, {"p2", false}});
  for (int i = 0; i < 4; ++i) arriver(d[i]);
  EXPECT_TRUE(d[0].entre && d[1].entre && d[2].entre);
  EXPECT_FALSE(d[3].entre) << "une quatrième requête ordinaire doit attendre";
  arriver(d[4]);
  EXPECT_TRUE(d[4].entre) << "la quatrième place reste aux requêtes prioritaires";
  arriver(d[5]);
  EXPECT_FALSE(d[5].entre) << "quatre requêtes en vol : la cinquième attend";
  EXPECT_EQ(porte->en_vol(), 4u);
  EXPECT_EQ(porte->ordinaires_en_vol(), 3u);

  // An ordinary place frees up: the waiting priority request goes first,
  // though it came after the ordinary one.
  sortir(d[0]);
  EXPECT_TRUE(d[5].entre);
  EXPECT_FALSE(d[3].entre);
  sortir(d[4]);
  EXPECT_TRUE(d[3].entre);
  EXPECT_EQ(ordre, (std::vector<std::string>{"o1", "o2", "o3", "p1", "p2", "o4"}));
  for (auto& x : d) sortir(x);
  EXPECT_EQ(porte->en_vol(), 0u);
  EXPECT_EQ(porte->ordinaires_en_vol(), 0u);
}

TEST_F(PorteDuRelaisTest, UnePrioritaireEnAttenteBloqueLesOrdinaires) {
  auto d = demandeurs({{"p1", false}, {"p2", false}, {"p3", false}, {"p4", false}, {"p5", false}, {"o1", true}});
  for (auto& x : d) arriver(x);
  EXPECT_FALSE(d[4].entre);
  EXPECT_FALSE(d[5].entre);
  sortir(d[0]);
  EXPECT_TRUE(d[4].entre);
  EXPECT_FALSE(d[5].entre);
  sortir(d[1]);
  EXPECT_TRUE(d[5].entre);
  for (auto& x : d) sortir(x);
  EXPECT_EQ(porte->en_vol(), 0u);
}

TEST_F(PorteDuRelaisTest, UnAppelAbandonneRendSaPlaceOuLaisseSonTour) {
  auto d = demandeurs({{"p1", false}, {"p2", false}, {"p3", false}, {"p4", false}, {"p5", false}});
  for (int i = 0; i < 4; ++i) arriver(d[i]);

  // A waiter abandoned before its grant: the released place skips it.
  {
    boost::asio::io_context autre(1);
    boost::asio::co_spawn(
        autre,
        [](std::shared_ptr<PorteDuRelais> porte) -> boost::asio::awaitable<void> {
          auto prise = porte->prendre_place(false);
          auto place = co_await std::move(prise);
        }(porte),
        boost::asio::detached);
    autre.poll();
  }  // the runtime goes, and the waiting coroutine with it
  arriver(d[4]);
  EXPECT_FALSE(d[4].entre);
  sortir(d[0]);
  EXPECT_TRUE(d[4].entre) << "la place libérée saute l'appel abandonné";
  EXPECT_EQ(porte->en_vol(), 4u);

  // A holder abandoned while in flight gives its place back.
  Demandeur suivant{"p6", false};
  arriver(suivant);
  EXPECT_FALSE(suivant.entre);
  d[1].place = PlaceALaPorte();
  contexte.restart();
  contexte.poll();
  EXPECT_TRUE(suivant.entre);
  for (auto& x : d) sortir(x);
  sortir(suivant);
  EXPECT_EQ(porte->en_vol(), 0u);
}

TEST_F(PorteDuRelaisTest, LesCopiesDUnClientPartagentLaPorte) {
  const protocole::Octets cle(taille_cle_du_relais, 1);
  auto client = nouveau_client_relais("http://127.0.0.1:9/", cle);
  ClientRelais copie = client;
  EXPECT_EQ(&client.porte(), &copie.porte());
  EXPECT_EQ(copie.adresse(), "http://127.0.0.1:9");
  EXPECT_EQ(nouveau_client_relais("http://r///", cle).adresse(), "http://r");
}

TEST(CheminsDuRelais, SeulsLesSixCheminsPrioritairesNeSontPasOrdinaires) {
  for (const char* chemin : {"/v1/depot", "/v1/pre-cles/lire", "/v1/communautes/prives", "/v1/communautes/envoyer",
                             "/v1/communautes/messages", "/v1/communautes/prive-envoyer"}) {
    EXPECT_FALSE(chemin_ordinaire(chemin)) << chemin;
  }
  for (const char* chemin : {"/v1/boite/releve", "/v1/depot/", "/v1/communautes", "/v1/pre-cles", ""}) {
    EXPECT_TRUE(chemin_ordinaire(chemin)) << chemin;
  }
}

}  // namespace
}  // namespace orvath::coeur::relais
