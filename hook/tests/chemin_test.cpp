// Where the hook program looks for the socket.

#include <gtest/gtest.h>

#include <optional>
#include <cstdlib>
#include <string>
#include <vector>

#include "hook/chemin.hpp"

namespace orvath::hook {
namespace {

std::optional<std::string> compte_u() { return "/home/compte"; }
std::optional<std::string> sans_compte() { return std::nullopt; }

TEST(CheminDuSocket, PremiereRegleQuiSApplique) {
  using V = std::optional<std::string_view>;
  const std::string long_dossier = "/r/" + std::string(200, 'x');
  struct Cas {
    V runtime, cache, home;
    std::optional<std::string> (*compte)();
    std::string_view attendu;
  };
  const Cas cas[] = {
      {"/run/user/1000", "/c", "/home/u", compte_u, "/run/user/1000/orvath/crochet.sock"},
      {"", "/c", "/home/u", compte_u, "/c/orvath/crochet.sock"},
      {std::nullopt, "/c", "/home/u", compte_u, "/c/orvath/crochet.sock"},
      {"", "", "/home/u", compte_u, "/home/u/.cache/orvath/crochet.sock"},
      {std::nullopt, std::nullopt, "/home/u", compte_u, "/home/u/.cache/orvath/crochet.sock"},
      // HOME counts even when empty.
      {std::nullopt, std::nullopt, "", compte_u, "/.cache/orvath/crochet.sock"},
      {std::nullopt, std::nullopt, std::nullopt, compte_u, "/home/compte/.cache/orvath/crochet.sock"},
      {std::nullopt, std::nullopt, std::nullopt, sans_compte, "/.cache/orvath/crochet.sock"},
      // Not checked against the address limit here.
      {long_dossier, std::nullopt, std::nullopt, sans_compte, ""},
  };
  for (const Cas& c : cas) {
    const std::string chemin = chemin_du_socket({c.runtime, c.cache, c.home, c.compte});
    if (c.attendu.empty()) {
      EXPECT_TRUE(chemin.ends_with("/orvath/crochet.sock"));
      EXPECT_GT(chemin.size(), 200u);
    } else {
      EXPECT_EQ(chemin, c.attendu);
    }
  }
}

// Sets the three variables for one test and puts them back afterwards.
class VariablesDuChemin : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* nom : noms) {
      const char* v = std::getenv(nom);
      anciennes.push_back(v ? std::optional<std::string>(v) : std::nullopt);
    }
  }
  void TearDown() override {
    for (std::size_t i = 0; i < std::size(noms); ++i) {
      if (anciennes[i]) {
        ::setenv(noms[i], anciennes[i]->c_str(), 1);
      } else {
        ::unsetenv(noms[i]);
      }
    }
  }
  static constexpr const char* noms[] = {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "HOME"};
  std::vector<std::optional<std::string>> anciennes;
};

TEST_F(VariablesDuChemin, VariablesQuiNeSontPasDeLUtf8) {
  ::setenv("XDG_RUNTIME_DIR", "/run/\xff", 1);
  ::setenv("XDG_CACHE_HOME", "/cache/é", 1);
  ::setenv("HOME", "/home/\xc3", 1);
  const EnvironnementDuChemin env = environnement_du_processus();
  EXPECT_FALSE(env.xdg_runtime_dir.has_value());
  EXPECT_EQ(env.xdg_cache_home, "/cache/é");
  EXPECT_FALSE(env.home.has_value());
  EXPECT_EQ(chemin_du_socket(env), "/cache/é/orvath/crochet.sock");
  ::unsetenv("XDG_RUNTIME_DIR");
  ::unsetenv("XDG_CACHE_HOME");
  ::unsetenv("HOME");
  // HOME unset and invalid: the password entry of the real user.
  const auto compte = dossier_du_compte_reel();
  EXPECT_EQ(chemin_du_socket(environnement_du_processus()), compte.value_or("") + "/.cache/orvath/crochet.sock");
}

}  // namespace
}  // namespace orvath::hook
