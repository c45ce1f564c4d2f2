// The splitter of a shopping phrase into items.

#include "coeur/app/quotidien/articles.hpp"

#include <gtest/gtest.h>

namespace orvath::coeur::quotidien {
namespace {

TEST(Articles, DecouperUnePhrase) {
  using V = std::vector<std::string>;
  struct Cas {
    std::string_view phrase;
    V articles;
  };
  const Cas cas[] = {
      {"du lait, des œufs et la farine", V{"lait", "œufs", "farine"}},
      {"pain puis beurre ainsi que deux citrons", V{"pain", "beurre", "deux citrons"}},
      {"pain ET beurre Puis jambon", V{"pain", "beurre", "jambon"}},
      {"l’huile d'olive", V{"huile d'olive"}},
      {"d'abord l'eau, de l'ail, de l’encre", V{"abord l'eau", "ail", "encre"}},
      {"Les pommes!", V{"pommes"}},
      {"de", V{"de"}},
      {"des", V{"des"}},
      {"un", V{"un"}},
      {"une baguette", V{"baguette"}},
      {"de la farine", V{"farine"}},
      {"la la farine", V{"la farine"}},
      {"DU Café", V{"Café"}},
      {",,", V{}},
      {" . ;  .. ", V{}},
      {", lait,", V{"lait"}},
      {"  ? sucre glace !  ", V{"sucre glace"}},
      {"la\u00A0confiture", V{"confiture"}},
      {"lait et", V{"lait et"}},
      {"etoile", V{"etoile"}},
      // The first separator takes both spaces; the second "et" has none before it.
      {"thé et  et café", V{"thé", "et café"}},
      {"", V{}},
  };
  for (const auto& c : cas) EXPECT_EQ(decouper_articles(c.phrase), c.articles) << c.phrase;
}

TEST(Articles, ElementSuivantPieceParPiece) {
  DecoupeurDArticles d(",du lait,,  le  beurre .,");
  EXPECT_EQ(element_suivant(d), "lait");
  EXPECT_EQ(element_suivant(d), "beurre");
  EXPECT_FALSE(element_suivant(d));
  EXPECT_FALSE(element_suivant(d));
}

}  // namespace
}  // namespace orvath::coeur::quotidien
