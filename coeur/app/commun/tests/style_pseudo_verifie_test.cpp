// The nickname style check: colours, references, version, emptiness.
#include <gtest/gtest.h>

#include <string>

#include "coeur/app/commun/style_pseudo_verifie.hpp"

namespace orvath::coeur::commun {
namespace {

using Couleurs = std::optional<std::vector<std::string>>;

TEST(StylePseudoVerifie, Couleurs) {
  struct Cas {
    Couleurs couleurs;
    bool valide;
  };
  const Cas cas[] = {
      {std::nullopt, true},
      {Couleurs{{"FF8800"}}, true},
      {Couleurs{{"ff8800", "0a0B0c"}}, true},
      {Couleurs{std::vector<std::string>{}}, false},
      {Couleurs{{"#FF880"}}, false},
      {Couleurs{{"#FF8800"}}, false},
      {Couleurs{{"FF880"}}, false},
      {Couleurs{{"FF880G"}}, false},
      {Couleurs{{"FF8800", "FF8800", "FF8800"}}, false},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(couleurs_valides(c.couleurs), c.valide)
        << (c.couleurs && !c.couleurs->empty() ? c.couleurs->front() : "(aucune)");
    ApparenceDeProfil style{.v = 1, .couleurs = c.couleurs, .decoration = {}, .effet = {},
                            .plaque = Ornement{"ciel", 1}, .pseudo = {}};
    EXPECT_EQ(ecrire_style_pseudo(style).has_value(), c.valide);
    // The name style's colours follow the same rule.
    ApparenceDeProfil nom{.v = 1, .couleurs = {}, .decoration = {}, .effet = {}, .plaque = {},
                          .pseudo = StylePseudo{std::nullopt, c.couleurs, EffetDePseudo::Lueur}};
    EXPECT_EQ(ecrire_style_pseudo(nom).has_value(), c.valide);
  }
}

TEST(StylePseudoVerifie, References) {
  struct Cas {
    Ornement reference;
    bool valide;
  };
  const Cas cas[] = {
      {{"ciel-etoile", 9999}, true},
      {{"ciel-etoile", 0}, true},
      {{"Ciel-etoile", 1}, false},
      {{"ciel-etoile", 10000}, false},
      {{"ciel-etoile", -1}, false},
      {{std::string(40, 'a'), 1}, true},
      {{std::string(41, 'a'), 1}, false},
      {{"", 1}, false},
  };
  for (const auto& c : cas) {
    for (int place = 0; place < 3; ++place) {
      ApparenceDeProfil style{.v = 1, .couleurs = {}, .decoration = {}, .effet = {}, .plaque = {},
                              .pseudo = {}};
      (place == 0 ? style.decoration : place == 1 ? style.effet : style.plaque) = c.reference;
      EXPECT_EQ(ecrire_style_pseudo(style).has_value(), c.valide)
          << c.reference.nom << "@" << c.reference.numero << " place " << place;
    }
  }
}

TEST(StylePseudoVerifie, VersionVideEtStyleDuNom) {
  ApparenceDeProfil rien{.v = 1, .couleurs = {}, .decoration = {}, .effet = {}, .plaque = {},
                         .pseudo = {}};
  EXPECT_FALSE(ecrire_style_pseudo(rien).has_value());
  // A name style carrying nothing counts as absent.
  rien.pseudo = StylePseudo{};
  EXPECT_FALSE(ecrire_style_pseudo(rien).has_value());

  ApparenceDeProfil police{.v = 1, .couleurs = {}, .decoration = {}, .effet = {}, .plaque = {},
                           .pseudo = StylePseudo{PoliceDePseudo::Pixel, {}, {}}};
  auto verifie = ecrire_style_pseudo(police);
  ASSERT_TRUE(verifie.has_value());
  EXPECT_EQ(*verifie, police);

  auto v2 = police;
  v2.v = 2;
  EXPECT_FALSE(ecrire_style_pseudo(v2).has_value());

  // An empty name style beside other content is dropped from the copy.
  ApparenceDeProfil avec_vide{.v = 1, .couleurs = Couleurs{{"00FF00"}}, .decoration = {},
                              .effet = {}, .plaque = {}, .pseudo = StylePseudo{}};
  auto copie = ecrire_style_pseudo(avec_vide);
  ASSERT_TRUE(copie.has_value());
  EXPECT_FALSE(copie->pseudo.has_value());
  EXPECT_EQ(copie->couleurs, avec_vide.couleurs);
}

}  // namespace
}  // namespace orvath::coeur::commun
