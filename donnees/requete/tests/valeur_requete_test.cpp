// The request value: kinds kept apart, objects with ordered unique keys,
// equality, and the standard type error.

#include "donnees/requete/valeur_requete.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace orvath::donnees {
namespace {

TEST(ValeurRequeteGenres, ChaqueConstructionDonneSonGenre) {
  struct Cas {
    ValeurRequete valeur;
    GenreRequete genre;
  };
  const Cas cas[] = {
      {ValeurRequete(), GenreRequete::Nul},
      {ValeurRequete(nullptr), GenreRequete::Nul},
      {ValeurRequete(false), GenreRequete::Booleen},
      {ValeurRequete(0), GenreRequete::NonSigne},
      {ValeurRequete(-1), GenreRequete::Negatif},
      {ValeurRequete(std::numeric_limits<std::int64_t>::min()), GenreRequete::Negatif},
      {ValeurRequete(std::numeric_limits<std::uint64_t>::max()), GenreRequete::NonSigne},
      {ValeurRequete(static_cast<short>(-3)), GenreRequete::Negatif},
      {ValeurRequete(2.0), GenreRequete::Reel},
      {ValeurRequete(0.5f), GenreRequete::Reel},
      {ValeurRequete(std::nan("")), GenreRequete::Nul},
      {ValeurRequete(std::numeric_limits<double>::infinity()), GenreRequete::Nul},
      {ValeurRequete(-std::numeric_limits<float>::infinity()), GenreRequete::Nul},
      {ValeurRequete("x"), GenreRequete::Texte},
      {ValeurRequete(std::string("x")), GenreRequete::Texte},
      {ValeurRequete(std::string_view("x")), GenreRequete::Texte},
      {ValeurRequete::tableau(), GenreRequete::Tableau},
      {ValeurRequete::objet(), GenreRequete::Objet},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(c.valeur.genre(), c.genre) << ecrire_json_compact(c.valeur);
  }
  EXPECT_EQ(ValeurRequete(-7).negatif(), -7);
  EXPECT_EQ(ValeurRequete(7u).non_signe(), 7u);
  EXPECT_TRUE(ValeurRequete(1u).est_entier());
  EXPECT_FALSE(ValeurRequete(1.0).est_entier());
  EXPECT_TRUE(ValeurRequete(1.0).est_nombre());
}

TEST(ValeurRequeteGenres, VuesNumeriquesRespectentLesBornes) {
  const auto grand = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(ValeurRequete(grand).comme_i64(), std::nullopt);
  EXPECT_EQ(ValeurRequete(grand).comme_u64(), grand);
  EXPECT_EQ(ValeurRequete(std::uint64_t{9223372036854775807u}).comme_i64(),
            std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(ValeurRequete(-1).comme_u64(), std::nullopt);
  EXPECT_EQ(ValeurRequete(-1).comme_i64(), -1);
  EXPECT_EQ(ValeurRequete(1.5).comme_i64(), std::nullopt);
  EXPECT_EQ(ValeurRequete(-4).comme_f64(), -4.0);
  EXPECT_EQ(ValeurRequete("4").comme_f64(), std::nullopt);
  EXPECT_EQ(ValeurRequete(true).comme_texte(), nullptr);
}

TEST(ValeurRequeteObjet, InsertionRemplaceALaMemePlace) {
  auto o = ValeurRequete::objet({{"b", 1}, {"a", 2}, {"b", 3}});
  ASSERT_EQ(o.taille(), 2u);
  EXPECT_EQ(o.membres()[0].first, "b");
  EXPECT_EQ(o.membres()[0].second, ValeurRequete(3));
  EXPECT_EQ(o.membres()[1].first, "a");

  o.inserer("c", "x");
  o.inserer("a", ValeurRequete::tableau({1, 2}));
  EXPECT_EQ(ecrire_json_compact(o), R"({"b":3,"a":[1,2],"c":"x"})");

  ASSERT_NE(o.trouver("c"), nullptr);
  EXPECT_EQ(o.trouver("c")->texte(), "x");
  EXPECT_EQ(o.trouver("z"), nullptr);
  EXPECT_EQ(ValeurRequete(3).trouver("c"), nullptr);

  *o.trouver("c") = 9;
  EXPECT_TRUE(o.retirer("b"));
  EXPECT_FALSE(o.retirer("b"));
  EXPECT_EQ(ecrire_json_compact(o), R"({"a":[1,2],"c":9})");
}

TEST(ValeurRequeteObjet, NulDevientConteneurALaPremiereInsertion) {
  ValeurRequete o;
  o.inserer("k", nullptr).inserer("l", true);
  EXPECT_EQ(ecrire_json_compact(o), R"({"k":{"l":true}})");
  ValeurRequete t;
  t.ajouter(1);
  t.ajouter(nullptr).ajouter("x");
  t.ajouter(-2);
  EXPECT_EQ(ecrire_json_compact(t), R"([1,["x"],-2])");
}

TEST(ValeurRequeteEgalite, GenreOrdreEtContenuComptent) {
  EXPECT_EQ(ValeurRequete(1), ValeurRequete(1u));
  EXPECT_NE(ValeurRequete(1), ValeurRequete(1.0));
  EXPECT_NE(ValeurRequete(0), ValeurRequete(false));
  EXPECT_NE(ValeurRequete(), ValeurRequete(false));
  EXPECT_NE(ValeurRequete("1"), ValeurRequete(1));
  EXPECT_EQ(ValeurRequete::objet({{"a", 1}, {"b", 2}}),
            ValeurRequete::objet({{"a", 1}, {"b", 2}}));
  EXPECT_NE(ValeurRequete::objet({{"a", 1}, {"b", 2}}),
            ValeurRequete::objet({{"b", 2}, {"a", 1}}));
  EXPECT_NE(ValeurRequete::tableau({1, ValeurRequete::tableau({2})}),
            ValeurRequete::tableau({1, ValeurRequete::tableau({3})}));
  EXPECT_NE(ValeurRequete::objet(), ValeurRequete::tableau());
}

TEST(ValeurRequeteErreurs, ErreurDeTypeNommeLeGenreTrouve) {
  struct Cas {
    ValeurRequete valeur;
    const char* attendu;
  };
  const Cas cas[] = {
      {ValeurRequete(), "invalid type: null, expected a string"},
      {ValeurRequete(true), "invalid type: boolean `true`, expected a string"},
      {ValeurRequete(5), "invalid type: integer `5`, expected a string"},
      {ValeurRequete(-3), "invalid type: integer `-3`, expected a string"},
      {ValeurRequete(1.5), "invalid type: floating point `1.5`, expected a string"},
      {ValeurRequete(2.0), "invalid type: floating point `2.0`, expected a string"},
      {ValeurRequete::tableau(), "invalid type: sequence, expected a string"},
      {ValeurRequete::objet(), "invalid type: map, expected a string"},
  };
  for (const auto& c : cas) {
    auto r = c.valeur.exiger_texte();
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), c.attendu);
  }
  EXPECT_EQ(ValeurRequete("ab").exiger_texte().value(), "ab");
  EXPECT_EQ(ValeurRequete("ab").exiger_u64().error(),
            "invalid type: string \"ab\", expected u64");
  EXPECT_EQ(ValeurRequete(-1).exiger_u64().error(),
            "invalid type: integer `-1`, expected u64");
  EXPECT_EQ(ValeurRequete(7).exiger_i64().value(), 7);
}

}  // namespace
}  // namespace orvath::donnees
