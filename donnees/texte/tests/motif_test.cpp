// The compiled-pattern cache and the matching and replacement helpers.
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "donnees/texte/motif.hpp"

namespace orvath::donnees {
namespace {

TEST(MotifEnCache, UnSeulMotifParTexteMemeEntreThreads) {
  const std::string source = R"((?i)cache-\d+-unique)";
  std::vector<const Motif*> vus(8, nullptr);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < vus.size(); ++i) {
    threads.emplace_back([&, i] { vus[i] = motif_en_cache(source).value().get(); });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(std::set<const Motif*>(vus.begin(), vus.end()).size(), 1u);
  EXPECT_EQ(motif_en_cache(source).value().get(), vus[0]);
  EXPECT_NE(motif_en_cache(R"((?i)cache-\d+-autre)").value().get(), vus[0]);
}

TEST(MotifEnCache, MotifInvalideNonGarde) {
  const auto motif = motif_en_cache("(non fermé");
  ASSERT_FALSE(motif.has_value());
  EXPECT_EQ(motif.error().rfind("motif invalide : ", 0), 0u) << motif.error();
  EXPECT_FALSE(motif_en_cache("(non fermé").has_value());
}

TEST(Motif, ChercherDepuisUnePosition) {
  const auto motif = motif_en_cache(R"(\d+)").value();
  const auto premier = motif->chercher("ab 12 cd 345");
  ASSERT_TRUE(premier.has_value() && premier->has_value());
  EXPECT_EQ((*premier)->debut, 3u);
  EXPECT_EQ((*premier)->fin, 5u);
  const auto second = motif->chercher("ab 12 cd 345", 5);
  EXPECT_EQ((*second)->debut, 9u);
  EXPECT_FALSE(motif->chercher("aucun chiffre")->has_value());
}

TEST(Motif, UnicodeEtCasse) {
  // Unicode properties: \w knows accented letters, (?i) folds them.
  const auto mot = motif_en_cache(R"(\A\w+\z)").value();
  EXPECT_TRUE(mot->chercher("élève")->has_value());
  const auto casse = motif_en_cache("(?i)ÉTÉ").value();
  EXPECT_TRUE(casse->chercher("un été chaud")->has_value());
}

TEST(Motif, RemplacerToutLitteralementEtAgrandir) {
  const auto motif = motif_en_cache("a").value();
  // A replacement longer than the match makes the output grow past its
  // first guess; "$1" is taken literally.
  EXPECT_EQ(motif->remplacer_tout("banana", "[$1 long]").value(),
            "b[$1 long]n[$1 long]n[$1 long]");
  EXPECT_EQ(motif->remplacer_tout("", "x").value(), "");
  EXPECT_EQ(motif->remplacer_tout("rien", "x").value(), "rien");
}

TEST(Motif, SujetUtf8InvalideEstUneErreur) {
  const auto motif = motif_en_cache("a").value();
  EXPECT_FALSE(motif->chercher("a\xFF").has_value());
  EXPECT_FALSE(motif->remplacer_tout("a\xC3", "b").has_value());
}

}  // namespace
}  // namespace orvath::donnees
