// The sample bridge's golden table: for every name of the core's method
// table (and the smileys' names), which sample family answers it once the
// sample mode has started, or why it answers {}, and the topics the
// request marks when sent with empty arguments. The table lies beside this
// test (table_du_pont_exemple.tsv), reviewed by hand: one line a name,
// "nom <tab> famille <tab> sujets <tab> raison". A name of the method table
// missing from it fails, so each new name and each later sample family
// extends it.
//
// ORVATH_TABLE_EXEMPLE=<file> writes the table found into that file (the
// reasons kept from the reviewed table), to review a change.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "bureau/exemple/tests/mode_exemple_d_essai.hpp"
#include "coeur/pont/table_des_methodes.hpp"
#include "tests/soutien/chemins.hpp"

namespace orvath::bureau::exemple {
namespace {

struct Ligne {
  std::string famille;
  std::string sujets;
  std::string raison;
};

std::map<std::string, Ligne> lire_table(const std::filesystem::path& chemin) {
  std::map<std::string, Ligne> table;
  std::ifstream f(chemin);
  std::string ligne;
  while (std::getline(f, ligne)) {
    if (ligne.empty() || ligne.starts_with('#')) continue;
    std::vector<std::string> champs;
    std::stringstream s(ligne);
    std::string champ;
    while (std::getline(s, champ, '\t')) champs.push_back(champ);
    champs.resize(4);
    table[champs[0]] = {champs[1], champs[2], champs[3]};
  }
  return table;
}

TEST(TableDuPontExemple, ChaqueNomASaFamilleOuSaRaison) {
  const std::filesystem::path chemin = std::filesystem::path(essais::racine()) / "bureau/exemple/tests/table_du_pont_exemple.tsv";
  const auto revue = lire_table(chemin);

  std::vector<std::string> noms;
  for (std::string_view nom : coeur::pont::table_des_methodes()) noms.emplace_back(nom);
  for (std::string_view nom : {"smileys.saisie", "smileys.envoi"}) {
    if (std::ranges::find(noms, nom) == noms.end()) noms.emplace_back(nom);
  }
  std::ranges::sort(noms);

  essai::ModeExemple mode;
  std::map<std::string, Ligne> trouvee;
  for (const std::string& nom : noms) {
    const ReponseExemple r = mode.pont().repondre(nom, donnees::ValeurRequete::objet());
    std::string sujets;
    for (const std::string& s : mode.marques()) sujets += (sujets.empty() ? "" : ",") + s;
    if (sujets.empty()) sujets = "-";
    const auto vue = revue.find(nom);
    trouvee[nom] = {std::string(nom_de_famille_exemple(r.famille)), sujets,
                    vue != revue.end() ? vue->second.raison : "À REVOIR"};
    if (r.famille == FamilleExemple::aucune) {
      EXPECT_EQ(donnees::ecrire_json_compact(r.valeur), "{}") << nom;
    }
  }

  if (const char* sortie = std::getenv("ORVATH_TABLE_EXEMPLE")) {
    std::ofstream f(sortie);
    f << "# nom\tfamille\tsujets\traison\n";
    for (const auto& [nom, l] : trouvee) f << nom << '\t' << l.famille << '\t' << l.sujets << '\t' << l.raison << '\n';
  }

  for (const auto& [nom, l] : trouvee) {
    const auto vue = revue.find(nom);
    ASSERT_NE(vue, revue.end()) << nom << " manque dans la table";
    EXPECT_EQ(l.famille, vue->second.famille) << nom;
    EXPECT_EQ(l.sujets, vue->second.sujets) << nom;
    EXPECT_FALSE(vue->second.raison.empty()) << nom << " : une raison est attendue";
  }
  for (const auto& [nom, l] : revue) EXPECT_TRUE(trouvee.contains(nom)) << nom << " n'est plus une requête";
}

}  // namespace
}  // namespace orvath::bureau::exemple
