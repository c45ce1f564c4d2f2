// When-all: operations run at the same time; results come back in argument
// order; a failure is rethrown once all have ended.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "coeur/fil/tests/outils_fil.hpp"
#include "coeur/fil/tous.hpp"

namespace orvath::coeur::fil {
namespace {

using namespace std::chrono_literals;

boost::asio::awaitable<int> apres(std::chrono::milliseconds delai, int valeur, std::vector<int>* fins) {
  co_await essais::dormir(delai);
  fins->push_back(valeur);
  co_return valeur;
}

TEST(Tous, LesOperationsTournentEnsembleEtLesResultatsGardentLOrdre) {
  std::vector<int> fins;
  auto [a, b, c] = essais::executer([&]() -> boost::asio::awaitable<std::tuple<int, int, int>> {
    auto resultats = co_await tous(apres(30ms, 1, &fins), apres(10ms, 2, &fins), apres(20ms, 3, &fins));
    co_return resultats;
  }());
  EXPECT_EQ(std::tie(a, b, c), std::make_tuple(1, 2, 3));
  EXPECT_EQ(fins, (std::vector<int>{2, 3, 1}))
      << "elles finissent dans l'ordre de leurs délais : en même temps, pas l'une après l'autre";
}

TEST(Tous, UneListeDOperations) {
  std::vector<int> fins;
  std::vector<boost::asio::awaitable<int>> operations;
  for (int i = 0; i < 5; ++i) operations.push_back(apres(std::chrono::milliseconds(5 * (5 - i)), i, &fins));
  auto resultats = essais::executer(tous(std::move(operations)));
  EXPECT_EQ(resultats, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(fins, (std::vector<int>{4, 3, 2, 1, 0}));
  EXPECT_TRUE(essais::executer(tous(std::vector<boost::asio::awaitable<int>>{})).empty());
}

TEST(Tous, UnEchecEstRelanceUneFoisToutesFinies) {
  std::vector<int> fins;
  std::vector<boost::asio::awaitable<void>> operations;
  operations.push_back([]() -> boost::asio::awaitable<void> {
    throw std::runtime_error("échec");
    co_return;
  }());
  operations.push_back([](std::vector<int>* fins) -> boost::asio::awaitable<void> {
    co_await apres(10ms, 9, fins);
  }(&fins));
  EXPECT_THROW(essais::executer(tous(std::move(operations))), std::runtime_error);
  EXPECT_EQ(fins, (std::vector<int>{9})) << "l'autre opération a fini avant la relance";
}

}  // namespace
}  // namespace orvath::coeur::fil
