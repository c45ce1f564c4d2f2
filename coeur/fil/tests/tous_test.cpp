// When-all: operations run at the same time; results come back in argument
// order; a failure is rethrown once all have ended.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "coeur/fil/tests/outils_fil.hpp"
#include "coeur/fil/tous.hpp"
#include "coeur/fil/un_coup.hpp"

namespace orvath::coeur::fil {
namespace {

using namespace std::chrono_literals;

boost::asio::awaitable<int> apres(std::chrono::milliseconds delai, int valeur, std::vector<int>* fins) {
  co_await essais::dormir(delai);
  fins->push_back(valeur);
  co_return valeur;
}

using Signal = UnCoup<std::monostate>;

// One link of a chain: waits for `attendu` (when given), records its value,
// then wakes `suivant` (when given). Run one after another, a chain whose
// first operation waits for a later one would never end: only operations
// running at the same time get through, and they end in the chain's order,
// whatever the machine's load.
boost::asio::awaitable<int> maillon(int valeur, std::vector<int>* fins, std::optional<Signal::Recepteur> attendu,
                                    std::optional<Signal::Envoyeur> suivant) {
  if (attendu) co_await attendu->recevoir();
  fins->push_back(valeur);
  if (suivant) suivant->envoyer({});
  co_return valeur;
}

TEST(Tous, LesOperationsTournentEnsembleEtLesResultatsGardentLOrdre) {
  std::vector<int> fins;
  auto [de_2_a_3, par_3] = Signal::creer();
  auto [de_3_a_1, par_1] = Signal::creer();
  auto [a, b, c] = essais::executer([&]() -> boost::asio::awaitable<std::tuple<int, int, int>> {
    auto resultats = co_await tous(maillon(1, &fins, std::move(par_1), std::nullopt),
                                   maillon(2, &fins, std::nullopt, std::move(de_2_a_3)),
                                   maillon(3, &fins, std::move(par_3), std::move(de_3_a_1)));
    co_return resultats;
  }());
  EXPECT_EQ(std::tie(a, b, c), std::make_tuple(1, 2, 3));
  EXPECT_EQ(fins, (std::vector<int>{2, 3, 1}));
}

TEST(Tous, UneListeDOperations) {
  // Operation i waits for operation i + 1: they end from the last to the
  // first, and the results keep the list's order.
  std::vector<int> fins;
  std::vector<Signal::Envoyeur> envois;
  std::vector<Signal::Recepteur> receptions;
  for (int i = 0; i < 4; ++i) {
    auto [e, r] = Signal::creer();
    envois.push_back(std::move(e));
    receptions.push_back(std::move(r));
  }
  std::vector<boost::asio::awaitable<int>> operations;
  for (std::size_t i = 0; i < 5; ++i) {
    std::optional<Signal::Recepteur> attendu;
    std::optional<Signal::Envoyeur> suivant;
    if (i < 4) attendu = std::move(receptions[i]);
    if (i > 0) suivant = std::move(envois[i - 1]);
    operations.push_back(maillon(static_cast<int>(i), &fins, std::move(attendu), std::move(suivant)));
  }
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
