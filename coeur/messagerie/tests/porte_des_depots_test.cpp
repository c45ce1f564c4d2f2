// The deposit gate: four places, urgent waiters first, and places that
// abandoned waiters never keep.

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>

#include "coeur/messagerie/porte_des_depots.hpp"

namespace orvath::coeur::messagerie {
namespace {

struct Depot {
  std::string nom;
  bool urgent = false;
  bool entre = false;
  PassageDeDepot passage;
};

std::vector<Depot> depots(std::initializer_list<std::pair<const char*, bool>> liste) {
  std::vector<Depot> d(liste.size());
  std::size_t i = 0;
  for (const auto& [nom, urgent] : liste) {
    d[i].nom = nom;
    d[i].urgent = urgent;
    ++i;
  }
  return d;
}

class PorteDesDepotsTest : public ::testing::Test {
 protected:
  std::shared_ptr<PorteDesDepots> porte = std::make_shared<PorteDesDepots>();
  boost::asio::io_context contexte{1};
  std::vector<std::string> ordre;

  void arriver(Depot& d, boost::asio::io_context& ctx) {
    boost::asio::co_spawn(
        ctx,
        [](std::shared_ptr<PorteDesDepots> porte, Depot* d, std::vector<std::string>* ordre)
            -> boost::asio::awaitable<void> {
          d->passage = co_await porte->prendre_passage(d->urgent);
          d->entre = true;
          ordre->push_back(d->nom);
        }(porte, &d, &ordre),
        boost::asio::detached);
    ctx.restart();
    ctx.poll();
  }
  void arriver(Depot& d) { arriver(d, contexte); }
  void sortir(Depot& d) {
    d.passage.rendre();
    contexte.restart();
    contexte.poll();
  }
};

TEST_F(PorteDesDepotsTest, QuatrePlacesPuisLesUrgentsDAbord) {
  auto d = depots({{"o1", false}, {"o2", false}, {"o3", false}, {"o4", false}, {"o5", false}, {"u6", true}});
  for (int i = 0; i < 5; ++i) arriver(d[i]);
  EXPECT_TRUE(d[0].entre && d[1].entre && d[2].entre && d[3].entre);
  EXPECT_FALSE(d[4].entre) << "le cinquième dépôt attend";
  arriver(d[5]);
  EXPECT_EQ(porte->en_cours(), 4u);
  sortir(d[0]);
  EXPECT_TRUE(d[5].entre) << "la place libérée va au dépôt urgent, arrivé après l'ordinaire";
  EXPECT_FALSE(d[4].entre);
  sortir(d[1]);
  EXPECT_TRUE(d[4].entre);
  EXPECT_EQ(ordre, (std::vector<std::string>{"o1", "o2", "o3", "o4", "u6", "o5"}));
  for (auto& x : d) sortir(x);
  EXPECT_EQ(porte->en_cours(), 0u);
}

TEST_F(PorteDesDepotsTest, UnDepotAbandonneNeGardePasDePlace) {
  auto d = depots({{"a", false}, {"b", false}, {"c", false}, {"d", false}, {"abandonne", false}, {"suivant", false}});
  for (int i = 0; i < 4; ++i) arriver(d[i]);
  {
    // A waiter whose task goes before the grant.
    boost::asio::io_context autre(1);
    arriver(d[4], autre);
  }
  arriver(d[5]);
  sortir(d[0]);
  EXPECT_TRUE(d[5].entre) << "le dépôt abandonné est sauté";
  EXPECT_FALSE(d[4].entre);

  // A waiter granted a place whose task goes before it resumes: the place
  // comes back by itself.
  Depot tardif;
  tardif.nom = "tardif";
  {
    boost::asio::io_context autre(1);
    arriver(tardif, autre);
    sortir(d[1]);  // grants the place to `tardif`, which never runs again
    EXPECT_FALSE(tardif.entre);
  }
  EXPECT_EQ(porte->en_cours(), 3u) << "la place accordée au dépôt parti est rendue";
  Depot dernier;
  dernier.nom = "dernier";
  arriver(dernier);
  EXPECT_TRUE(dernier.entre);
  for (auto* x : {&d[2], &d[3], &d[5], &dernier}) sortir(*x);
  EXPECT_EQ(porte->en_cours(), 0u);
  EXPECT_EQ(porte->en_attente(), 0u);
}

}  // namespace
}  // namespace orvath::coeur::messagerie
