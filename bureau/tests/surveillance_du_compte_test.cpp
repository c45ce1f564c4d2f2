// The account watcher: asks again after any other answer or a failed
// request, relaunches and quits once on "vide", and stops at once when
// dropped.

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "bureau/surveillance_du_compte.hpp"

namespace orvath::bureau {
namespace {

using namespace std::chrono_literals;

TEST(SurveillanceDuCompte, PhaseVide) {
  const struct {
    const char* reponse;
    bool parti;
  } cas[] = {
      {R"({"phase":"vide"})", true},
      {R"({"phase":"vide","erreur":"x"})", true},
      {R"({"phase":"pret"})", false},
      {R"({"phase":"absent"})", false},
      {R"({"phase":"Vide"})", false},
      {R"({"phase":null})", false},
      {R"(["vide"])", false},
      {R"("vide")", false},
      {R"({"erreur":"pas de compte"})", false},
      {"pas du JSON", false},
  };
  for (const auto& c : cas) EXPECT_EQ(compte_parti(c.reponse), c.parti) << c.reponse;
}

TEST(SurveillanceDuCompte, RelanceEtQuitteUneFois) {
  const std::vector<std::optional<std::string>> reponses = {
      R"({"phase":"ouverture"})", std::nullopt, R"({"phase":"pret"})", R"({"phase":"vide"})", R"({"phase":"vide"})"};
  std::atomic<int> demandes{0}, relances{0}, departs{0};
  SurveillanceDuCompte s;
  s.periode = 1ms;
  s.demander_etat = [&]() -> std::optional<std::string> {
    const int i = demandes++;
    return reponses[static_cast<std::size_t>(std::min<int>(i, static_cast<int>(reponses.size()) - 1))];
  };
  s.relancer = [&] { ++relances; };
  s.quitter = [&] {
    EXPECT_EQ(relances.load(), 1) << "relaunched before quitting";
    ++departs;
  };
  auto surveillant = SurveillantDuCompte::lancer(std::move(s));
  ASSERT_TRUE(surveillant);
  const auto fin = std::chrono::steady_clock::now() + 60s;
  while (departs.load() == 0 && std::chrono::steady_clock::now() < fin) std::this_thread::sleep_for(1ms);
  surveillant.reset();  // joins: the watcher has ended
  EXPECT_EQ(demandes.load(), 4);
  EXPECT_EQ(relances.load(), 1);
  EXPECT_EQ(departs.load(), 1);
}

TEST(SurveillanceDuCompte, ArretPendantLAttente) {
  std::atomic<int> demandes{0};
  SurveillanceDuCompte s;
  s.periode = 1h;
  s.demander_etat = [&]() -> std::optional<std::string> {
    ++demandes;
    return std::nullopt;
  };
  auto surveillant = SurveillantDuCompte::lancer(std::move(s));
  ASSERT_TRUE(surveillant);
  const auto debut = std::chrono::steady_clock::now();
  surveillant.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - debut, 30s);
  EXPECT_EQ(demandes.load(), 0);
}

}  // namespace
}  // namespace orvath::bureau
