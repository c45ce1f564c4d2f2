// Dialect values: entries kept in order with repeated keys, equality by
// kind and bits, the kind wording, and the displayed errors.

#include "donnees/foundation_json/valeur.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "donnees/foundation_json/erreur_json.hpp"

namespace orvath::donnees {
namespace {

TEST(ValeurDialecte, ObjetGardeOrdreEtRepetitions) {
  Valeur o = Valeur::nouvel_objet();
  o.ajouter_entree("a", Valeur::entier(1));
  o.ajouter_entree("b", Valeur::entier(2));
  o.ajouter_entree("a", Valeur::entier(3));
  ASSERT_EQ(o.entrees().size(), 3u);
  EXPECT_EQ(o.entrees()[0].cle, "a");
  EXPECT_EQ(o.entrees()[2].cle, "a");
  EXPECT_EQ(o.entrees()[2].valeur, Valeur::entier(3));
  Valeur l = Valeur::nouvelle_liste();
  l.ajouter(o);
  Valeur copie = l;
  copie.liste()[0].entrees()[0].valeur = Valeur();
  EXPECT_EQ(l.liste()[0].entrees()[0].valeur, Valeur::entier(1));  // deep copy
}

TEST(ValeurDialecte, EgaliteParGenreEtBits) {
  EXPECT_NE(Valeur::entier(1), Valeur::non_signe(1));
  EXPECT_NE(Valeur::entier(1), Valeur::reel(1.0));
  EXPECT_NE(Valeur::reel(0.5), Valeur::reel32(0.5f));
  EXPECT_NE(Valeur::reel(0.0), Valeur::reel(-0.0));
  EXPECT_EQ(Valeur::reel(std::nan("")), Valeur::reel(std::nan("")));
  EXPECT_NE(Valeur(std::string("a")), Valeur(std::string("a", 2)));
  EXPECT_EQ(Valeur(std::string(1, '\0')), Valeur(std::string(1, '\0')));
}

TEST(ValeurDialecte, NomsDesGenres) {
  struct Cas {
    Valeur valeur;
    std::string_view nom;
  };
  const Cas cas[] = {{Valeur(), "null"},
                     {Valeur(true), "un booléen"},
                     {Valeur::reel32(1), "un nombre"},
                     {Valeur(std::string()), "un texte"},
                     {Valeur::nouvelle_liste(), "une liste"},
                     {Valeur::nouvel_objet(), "un objet"}};
  for (const auto& c : cas) EXPECT_EQ(c.valeur.nom_du_genre(), c.nom);
}

TEST(ValeurDialecte, AffichageDesErreurs) {
  EXPECT_EQ(ErreurJson::nombre_invalide().affichage(), "nombre invalide (NaN ou infini)");
  EXPECT_EQ(ErreurJson::lecture("mot inconnu (octet 0)").affichage(),
            "lecture JSON : mot inconnu (octet 0)");
  EXPECT_EQ(ErreurJson::ecriture("x").affichage(), "écriture JSON : x");
}

}  // namespace
}  // namespace orvath::donnees
