// The shared pieces of the answers: the arguments of the project list and
// the writing of conversation entries.

#include "coeur/app/claude_code/reponses_sessions.hpp"

#include <gtest/gtest.h>

#include "donnees/foundation_json/ecriture.hpp"

namespace orvath::coeur::claude_code {
namespace {

TEST(ReponsesDesSessions, ArgumentsDesProjets) {
  using V = std::vector<std::string>;
  const struct {
    std::string arguments;
    std::optional<ArgumentsProjets> attendu;
  } cas[] = {
      {"", ArgumentsProjets{}},
      {"{}", ArgumentsProjets{}},
      {R"({"limite": 12.0})", ArgumentsProjets{std::nullopt, 12}},
      {R"({"limite": null, "extra": null})", ArgumentsProjets{}},
      {R"({"limite": 5, "limite": 6})", ArgumentsProjets{std::nullopt, 5}},
      {R"({"extra": ["a", "b"], "autre": {}})", ArgumentsProjets{V{"a", "b"}, std::nullopt}},
      {R"({"limite": -3})", std::nullopt},
      {R"({"limite": "12"})", std::nullopt},
      {R"({"limite": 1.5})", std::nullopt},
      {R"({"extra": ["a", 3]})", std::nullopt},
      {R"({"extra": "a"})", std::nullopt},
      {"[]", std::nullopt},
      {"{", std::nullopt},
  };
  for (const auto& c : cas) {
    const auto r = lire_arguments_projets(c.arguments);
    if (c.attendu) {
      EXPECT_EQ(r, *c.attendu) << c.arguments;
    } else {
      ASSERT_FALSE(r.has_value()) << c.arguments;
      EXPECT_TRUE(r.error().starts_with(prefixe_donnees_illisibles)) << r.error();
    }
  }
  EXPECT_EQ(lire_arguments_projets("[]").error(), "Les données reçues ne se lisent pas : un objet attendu, une liste trouvé");
}

TEST(ReponsesDesSessions, EntreesEcrites) {
  const std::vector<EntreeConversation> entrees{
      EntreeUtilisateur{"u", 1'735'787'045.5, "Bonjour"},
      EntreeClaude{"c#0", std::nullopt, "Salut"},
      EntreeOutil{"c#1", "Bash", "ls"},
      EntreeResultat{"r#0", "sortie", false},
  };
  std::vector<EntreeEnReponse> reponses;
  for (const auto& e : entrees) reponses.push_back(entree_en_reponse(e));
  EXPECT_EQ(reponses[0].date, 1'735'787'045.5 - 978'307'200.0);
  const auto liste = ecrire_entrees(reponses);
  ASSERT_TRUE(liste.has_value());
  EXPECT_EQ(donnees::ecrire_valeur_texte(*liste).value(),
            "[{\"genre\":\"utilisateur\",\"id\":\"u\",\"texte\":\"Bonjour\",\"date\":1735787045500},"
            "{\"genre\":\"claude\",\"id\":\"c#0\",\"texte\":\"Salut\"},"
            "{\"genre\":\"outil\",\"id\":\"c#1\",\"nom\":\"Bash\",\"detail\":\"ls\"},"
            "{\"genre\":\"resultat\",\"id\":\"r#0\",\"texte\":\"sortie\",\"erreur\":false}]");

  donnees::ObjetEnConstruction o(donnees::StrategieDate::MillisecondesDepuis1970);
  ecrire_taille(o, 18'446'744'073'709'551'615ull);
  EXPECT_EQ(donnees::ecrire_valeur_texte(donnees::terminer_variante_structure(std::move(o))).value(),
            "{\"taille\":18446744073709551615}");
}

}  // namespace
}  // namespace orvath::coeur::claude_code
