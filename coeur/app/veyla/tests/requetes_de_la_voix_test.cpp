// The assistant's voice requests: their answers, and their handler served
// through the bridge.

#include "coeur/app/veyla/requetes_de_la_voix.hpp"

#include <gtest/gtest.h>

#include <string>

#include "coeur/pont/reponses_du_pont.hpp"
#include "coeur/pont/tests/outils_pont.hpp"

namespace orvath::coeur::veyla {
namespace {

using donnees::ValeurRequete;
using pont::essais::CoeurAvecPont;

// The "erreur" text of an error answer.
std::string erreur_de(const std::string& reponse) {
  auto valeur = donnees::lire_json_general(reponse);
  const auto* erreur = valeur && valeur->est_objet() ? valeur->trouver("erreur") : nullptr;
  return erreur && erreur->est_texte() ? erreur->texte() : "<pas un objet d'erreur : " + reponse + ">";
}

TEST(RequetesDeLaVoix, ReponsesSelonLeNomEtLArgument) {
  const auto arg = [](const char* texte) { return ValeurRequete::objet({{"texte", texte}}); };
  EXPECT_EQ(reponse_texte_veyla("veyla.motDAppel", arg("Veyla, allume la lampe")),
            R"({"demande":"Allume la lampe"})");
  EXPECT_EQ(reponse_texte_veyla("veyla.motDAppel", arg("rien à voir")), R"({"demande":null})");
  EXPECT_EQ(reponse_texte_veyla("veyla.motDAppel", ValeurRequete(3)), R"({"demande":null})");
  EXPECT_EQ(reponse_texte_veyla("veyla.aDire", arg("**Bonjour** voir https://a.b/c")),
            R"({"texte":"Bonjour voir"})");
  EXPECT_EQ(reponse_texte_veyla("veyla.aDire", ValeurRequete::objet({{"texte", 5}})),
            R"({"texte":""})");
  EXPECT_EQ(reponse_texte_veyla("veyla.aDire", ValeurRequete("texte seul")), R"({"texte":""})");
}

TEST(RequetesDeLaVoix, LePontLesSertParLaFamilleDesAnnonces) {
  auto le_pont = pont::Pont::creer();
  le_pont->inscrire_famille(pont::Famille::Annonces, requetes_d_ajouts());
  CoeurAvecPont coeur(le_pont);
  struct Cas {
    const char* nom;
    const char* arguments;
    const char* reponse;
  };
  const Cas cas[] = {
      {"veyla.aDire", R"({"texte":"**Bonjour** voir https://exemple.fr   demain"})", R"({"texte":"Bonjour voir demain"})"},
      {"veyla.aDire", R"({"texte":12})", R"({"texte":""})"},
      {"veyla.aDire", "pas du JSON", R"({"texte":""})"},
      {"veyla.motDAppel", R"({"texte":"Dis Veyla, quelle heure est-il ?"})", R"({"demande":"Quelle heure est-il ?"})"},
      {"veyla.motDAppel", R"({"texte":"Bonjour tout le monde"})", R"({"demande":null})"},
  };
  for (const auto& c : cas) EXPECT_EQ(coeur.requete(c.nom, c.arguments), c.reponse) << c.nom << " " << c.arguments;
  // The other polled names wait for their features.
  EXPECT_EQ(erreur_de(coeur.requete("veyla.aime")), pont::texte_fonction_pas_encore_servie("veyla.aime"));
}

}  // namespace
}  // namespace orvath::coeur::veyla
