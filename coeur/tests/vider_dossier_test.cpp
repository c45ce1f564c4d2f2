// Emptying a folder but for a list of names: what goes, what stays, links
// never followed, and what a reset of the account keeps.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/soutien/dossier_temporaire.hpp"
#include "coeur/vider_dossier.hpp"

namespace orvath::coeur {
namespace {

namespace fs = std::filesystem;
using orvath::essais::DossierTemporaire;

std::set<std::string> contenu(const fs::path& dossier) {
  std::set<std::string> noms;
  for (const auto& e : fs::directory_iterator(dossier)) noms.insert(e.path().filename().string());
  return noms;
}

TEST(ViderDossier, LaRemiseAZeroGardeCeQuiAppartientALOrdinateur) {
  DossierTemporaire d;
  fs::create_directories(d / "MisesAJour" / "paquet");
  fs::create_directories(d / "Veyla");
  d.ecrire("notes.md");
  d.ecrire("communautes/a/b.json");
  d.ecrire("orvath-bureau.verrou");
  d.ecrire("orvath-bureau.porte");
  d.ecrire("orvath.log");
  d.ecrire("calcul-llama.txt");
  const std::size_t retires = vider_dossier_sauf(d.chemin(), noms_gardes_a_la_remise_a_zero);
  EXPECT_EQ(retires, 2u);
  EXPECT_EQ(contenu(d.chemin()), (std::set<std::string>{"MisesAJour", "Veyla", "orvath-bureau.verrou",
                                                       "orvath-bureau.porte", "orvath.log", "calcul-llama.txt"}));
  EXPECT_TRUE(fs::exists(d / "MisesAJour" / "paquet")) << "ce qui est gardé l'est avec son contenu";
}

TEST(ViderDossier, SansNomAGarderToutPartMaisPasLeDossier) {
  DossierTemporaire d;
  d.ecrire("a");
  d.ecrire("b/c/d");
  d.ecrire(".cache");
  EXPECT_EQ(vider_dossier_sauf(d.chemin(), {}), 3u);
  EXPECT_TRUE(fs::is_directory(d.chemin()));
  EXPECT_TRUE(contenu(d.chemin()).empty());
}

TEST(ViderDossier, UnDossierAbsentDonneZeroSansRienCreer) {
  DossierTemporaire d;
  EXPECT_EQ(vider_dossier_sauf(d / "absent", noms_gardes_a_la_remise_a_zero), 0u);
  EXPECT_FALSE(fs::exists(d / "absent"));
  d.ecrire("fichier");
  EXPECT_EQ(vider_dossier_sauf(d / "fichier", {}), 0u) << "un fichier n'est pas un dossier";
  EXPECT_TRUE(fs::exists(d / "fichier"));
}

TEST(ViderDossier, LesNomsSeComparentOctetParOctet) {
  DossierTemporaire d;
  fs::create_directories(d / "vide");
  d.ecrire("modeles");
  d.ecrire("Modeles ");
  d.ecrire("\xff" "nom");
  const std::string_view gardes[] = {"Modeles", "\xff" "nom"};
  EXPECT_EQ(vider_dossier_sauf(d / "vide", gardes), 0u);
  EXPECT_EQ(vider_dossier_sauf(d.chemin(), gardes), 4u) << "casse, espace et nom non UTF-8 ne sont pas gardés";
  EXPECT_EQ(contenu(d.chemin()), std::set<std::string>{});
}

TEST(ViderDossier, UnLienEstRetireSansEtreSuivi) {
  DossierTemporaire d;
  d.ecrire("ailleurs/precieux.txt");
  fs::create_directories(d / "donnees");
  fs::create_directory_symlink(d / "ailleurs", d / "donnees" / "data");
  fs::create_symlink(d / "ailleurs" / "precieux.txt", d / "donnees" / "lien-fichier");
  fs::create_symlink(d / "nulle-part", d / "donnees" / "lien-casse");
  fs::create_directories(d / "donnees" / "sous");
  fs::create_directory_symlink(d / "ailleurs", d / "donnees" / "sous" / "lien-interne");
  EXPECT_EQ(vider_dossier_sauf(d / "donnees", {}), 4u);
  EXPECT_TRUE(contenu(d / "donnees").empty());
  EXPECT_TRUE(fs::exists(d / "ailleurs" / "precieux.txt")) << "le dossier visé par un lien reste intact";
}

}  // namespace
}  // namespace orvath::coeur
