// Conversion between request values and dialect values.

#include "donnees/foundation_json/json_general.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "donnees/foundation_json/lecture.hpp"

namespace orvath::donnees {
namespace {

TEST(JsonGeneral, EcritureEnDialecte) {
  auto v = ValeurRequete::objet(
      {{"b", 1}, {"a", ValeurRequete::tableau({true, nullptr, "x/y"})}});
  EXPECT_EQ(ecrire_json_general(v).value(), R"({"b":1,"a":[true,null,"x\/y"]})");
  struct Cas {
    ValeurRequete valeur;
    std::string_view texte;
  };
  const Cas cas[] = {
      {ValeurRequete(std::uint64_t{9223372036854775807u}), "9223372036854775807"},
      {ValeurRequete(std::uint64_t{9223372036854775808u}), "9223372036854775808"},
      {ValeurRequete(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
      {ValeurRequete(2.0), "2"},
      {ValeurRequete(0.5), "0.5"},
      {ValeurRequete(1e16), "1e+16"},
      {ValeurRequete(-0.0), "-0"},
      {ValeurRequete::objet(), "{}"},
      {ValeurRequete::tableau(), "[]"},
  };
  for (const auto& c : cas) EXPECT_EQ(ecrire_json_general(c.valeur).value(), c.texte);

  EXPECT_EQ(valeur_depuis_json_general(ValeurRequete(std::uint64_t{9223372036854775807u})).value(),
            Valeur::entier(9223372036854775807));
  EXPECT_EQ(valeur_depuis_json_general(ValeurRequete(std::uint64_t{9223372036854775808u})).value(),
            Valeur::non_signe(9223372036854775808u));
}

TEST(JsonGeneral, DialecteVersRequete) {
  Valeur::Objet o = {{"a", Valeur::entier(1)}, {"b", Valeur::entier(2)}, {"a", Valeur::entier(3)}};
  auto r = json_general_depuis_valeur(Valeur(o)).value();
  ASSERT_EQ(r.taille(), 2u);
  EXPECT_EQ(r.membres()[0].first, "a");
  EXPECT_EQ(r.membres()[0].second, ValeurRequete(1));
  EXPECT_EQ(r.membres()[1].first, "b");

  EXPECT_TRUE(json_general_depuis_valeur(Valeur::reel(std::nan(""))).value().est_nul());
  EXPECT_TRUE(json_general_depuis_valeur(Valeur::reel32(INFINITY)).value().est_nul());
  auto dixieme = json_general_depuis_valeur(Valeur::reel32(0.1f)).value();
  ASSERT_TRUE(dixieme.est_reel());
  EXPECT_EQ(dixieme.reel(), 0.100000001490116119384765625);
  EXPECT_EQ(json_general_depuis_valeur(Valeur::entier(-4)).value(), ValeurRequete(-4));
  EXPECT_EQ(json_general_depuis_valeur(Valeur::entier(4)).value(), ValeurRequete(4u));
  EXPECT_EQ(json_general_depuis_valeur(Valeur::non_signe(18446744073709551615u)).value(),
            ValeurRequete(std::uint64_t{18446744073709551615u}));

  // A whole document both ways: dialect text, request value, dialect text.
  const std::string_view texte =
      R"({"t":"\u00e9\/","l":[1,-2,2.5,18446744073709551615,null,false,{}],"o":{"x":[]}})";
  auto requete = json_general_depuis_valeur(lire_valeur_octets(texte).value()).value();
  EXPECT_EQ(ecrire_json_general(requete).value(),
            "{\"t\":\"\xC3\xA9\\/\",\"l\":[1,-2,2.5,18446744073709551615,null,false,{}],"
            "\"o\":{\"x\":[]}}");
}

TEST(JsonGeneral, UuidDepuisRequete) {
  auto u = uuid_depuis_json(ValeurRequete("a1b2c3d4-e5f6-a7b8-c9d0-e1f2a3b4c5d6"));
  ASSERT_TRUE(u.has_value());
  EXPECT_EQ((*u)[0], 0xa1);
  EXPECT_EQ(uuid_depuis_json(ValeurRequete("00000000-0000-0000-0000-00000000000g")).error(),
            "UUID invalide : 00000000-0000-0000-0000-00000000000g");
  EXPECT_EQ(uuid_depuis_json(ValeurRequete(5)).error(),
            "invalid type: integer `5`, expected a string");
}

}  // namespace
}  // namespace orvath::donnees
