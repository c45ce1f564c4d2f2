// The assistant's function catalogue: it parses as JSON and an independent
// two-space pretty writing gives back the constant byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "bureau/hote/catalogue_d_outils.hpp"

namespace orvath::bureau {
namespace {

using donnees::ValeurRequete;

void echapper(std::string& sortie, const std::string& texte) {
  sortie += '"';
  for (char c : texte) {
    if (c == '"' || c == '\\') sortie += '\\';
    sortie += c;
  }
  sortie += '"';
}

// The usual two-space pretty form: one member or element a line, ": "
// after keys, "{}" and "[]" when empty.
void joli(std::string& sortie, const ValeurRequete& v, int niveau) {
  const std::string retrait(2 * (niveau + 1), ' ');
  const std::string fin(2 * niveau, ' ');
  if (v.est_texte()) {
    echapper(sortie, v.texte());
  } else if (v.est_tableau()) {
    if (v.elements().empty()) {
      sortie += "[]";
      return;
    }
    sortie += "[\n";
    for (std::size_t i = 0; i < v.elements().size(); ++i) {
      sortie += retrait;
      joli(sortie, v.elements()[i], niveau + 1);
      sortie += i + 1 < v.elements().size() ? ",\n" : "\n";
    }
    sortie += fin + "]";
  } else if (v.est_objet()) {
    if (v.membres().empty()) {
      sortie += "{}";
      return;
    }
    sortie += "{\n";
    for (std::size_t i = 0; i < v.membres().size(); ++i) {
      sortie += retrait;
      echapper(sortie, v.membres()[i].first);
      sortie += ": ";
      joli(sortie, v.membres()[i].second, niveau + 1);
      sortie += i + 1 < v.membres().size() ? ",\n" : "\n";
    }
    sortie += fin + "}";
  } else {
    ADD_FAILURE() << "valeur inattendue dans le catalogue";
  }
}

TEST(CatalogueDOutils, SeRelitEtSeReecritALOctetPres) {
  auto lu = donnees::lire_json_general(catalogue_d_outils);
  ASSERT_TRUE(lu.has_value()) << lu.error();
  std::string reecrit;
  joli(reecrit, *lu, 0);
  reecrit += '\n';
  EXPECT_EQ(reecrit, catalogue_d_outils);
  // The table's texts, with the final new line.
  EXPECT_EQ(catalogue_d_outils.size(), 4327u);
  EXPECT_EQ(catalogue_d_outils.back(), '\n');
}

TEST(CatalogueDOutils, FonctionsEtParametres) {
  auto lu = donnees::lire_json_general(catalogue_d_outils);
  ASSERT_TRUE(lu.has_value());
  const char* const noms[] = {
      "agenda.creer",   "agenda.lire",      "rappel.creer",   "rappel.lire",
      "note.creer",     "note.chercher",    "message.envoyer", "message.lire",
      "musique.jouer",  "musique.commande", "meteo",          "minuteur",
      "traduire",       "memoire.retenir",  "memoire.chercher", "lieux.chercher",
      "web.chercher"};
  ASSERT_EQ(lu->membres().size(), std::size(noms));
  for (std::size_t i = 0; i < std::size(noms); ++i) {
    const auto& [nom, fonction] = lu->membres()[i];
    EXPECT_EQ(nom, noms[i]);
    ASSERT_EQ(fonction.membres().size(), 4u) << nom;
    EXPECT_EQ(fonction.membres()[0].first, "domaine");
    EXPECT_EQ(fonction.membres()[1].first, "description");
    EXPECT_EQ(fonction.membres()[2].first, "parametres");
    EXPECT_EQ(fonction.membres()[3].first, "obligatoires");
    // Every required parameter is a parameter.
    for (const auto& requis : fonction.membres()[3].second.elements()) {
      EXPECT_NE(fonction.membres()[2].second.trouver(requis.texte()), nullptr) << nom;
    }
  }
  const auto* rappels = lu->trouver("rappel.lire");
  EXPECT_EQ(rappels->trouver("parametres")->taille(), 0u);
  EXPECT_EQ(rappels->trouver("obligatoires")->taille(), 0u);
  for (const char* sans_requis : {"message.lire", "meteo"}) {
    EXPECT_GT(lu->trouver(sans_requis)->trouver("parametres")->taille(), 0u);
    EXPECT_EQ(lu->trouver(sans_requis)->trouver("obligatoires")->taille(), 0u);
  }
  EXPECT_EQ(lu->trouver("agenda.lire")->trouver("parametres")->trouver("quand")->texte(),
            "aujourd'hui, demain, cette semaine\u2026");
  EXPECT_EQ(lu->trouver("traduire")->trouver("domaine")->texte(), "traduction");
}

TEST(CatalogueDOutils, ArgumentsDeLaRequete) {
  auto a = arguments_du_catalogue();
  ASSERT_EQ(a.membres().size(), 1u);
  EXPECT_EQ(a.membres()[0].first, "texte");
  EXPECT_EQ(a.membres()[0].second.texte(), catalogue_d_outils);
  EXPECT_EQ(requete_du_catalogue, "assistant.catalogue");
}

}  // namespace
}  // namespace orvath::bureau
