// Starting a helper program: its arguments arrive as they are, never
// through a shell.
#include "cadriciel/plateforme/lancement.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace orvath::cadriciel::plateforme {
namespace {

using namespace std::chrono_literals;

TEST(Lancement, LesArgumentsArriventTelsQuelsSansShell) {
  const auto dossier = std::filesystem::temp_directory_path() /
                       ("orvath-lancement-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dossier);
  // A shell would run the substitution and split at the spaces.
  const auto nom = dossier / "a b;$(touch pris).txt";
  ASSERT_TRUE(lancer_sans_attendre({"touch", nom.string()}).has_value());
  const auto limite = std::chrono::steady_clock::now() + 10s;
  while (!std::filesystem::exists(nom) && std::chrono::steady_clock::now() < limite)
    std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(std::filesystem::exists(nom));
  EXPECT_FALSE(std::filesystem::exists(dossier / "pris"));
  EXPECT_FALSE(std::filesystem::exists("pris"));
  std::filesystem::remove_all(dossier);

  const auto absent = lancer_sans_attendre({"orvath-programme-introuvable"});
  ASSERT_FALSE(absent.has_value());
  EXPECT_NE(absent.error().message.find("orvath-programme-introuvable"), std::string::npos);
  EXPECT_FALSE(lancer_sans_attendre({}).has_value());
}

}  // namespace
}  // namespace orvath::cadriciel::plateforme
