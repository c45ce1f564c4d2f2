// The private temporary folder: where it lies, what it refuses, and the
// temporaries made in it.

#include "donnees/dossier_temporaire_prive.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "tests/soutien/dossier_temporaire.hpp"

namespace orvath::donnees {
namespace {

unsigned mode_de(const std::filesystem::path& chemin) {
  struct stat etat {};
  return ::lstat(chemin.c_str(), &etat) == 0 ? etat.st_mode & 07777 : 0xFFFF;
}

// XDG_RUNTIME_DIR for one test (each test runs in a process of its own).
class RuntimeDEssai : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("XDG_RUNTIME_DIR", dossier.chemin().c_str(), 1); }
  essais::DossierTemporaire dossier;
};

TEST_F(RuntimeDEssai, CreeEnPriveSousXdgRuntimeDirPuisRetrouve) {
  ::umask(0);
  const auto prive = dossier_temporaire_prive("orvath-essai-prive");
  ASSERT_TRUE(prive.has_value()) << prive.error();
  EXPECT_EQ(*prive, dossier.chemin() / "orvath-essai-prive");
  EXPECT_EQ(mode_de(*prive), 0700u);
  EXPECT_EQ(dossier_temporaire_prive("orvath-essai-prive"), prive);
}

TEST_F(RuntimeDEssai, RefuseUnLienUnDossierOuvertEtUnFichier) {
  std::filesystem::create_directory(dossier / "cible");
  std::filesystem::permissions(dossier / "cible", std::filesystem::perms(0700));
  std::filesystem::create_directory_symlink(dossier / "cible", dossier / "lien");
  std::filesystem::create_directory(dossier / "ouvert");
  std::filesystem::permissions(dossier / "ouvert", std::filesystem::perms(0755));
  dossier.ecrire("fichier");
  const struct {
    const char* nom;
    const char* erreur;
  } cas[] = {
      {"lien", "n'est pas un dossier"},
      {"ouvert", "est ouvert à d'autres utilisateurs"},
      {"fichier", "n'est pas un dossier"},
  };
  for (const auto& c : cas) {
    const auto refuse = dossier_temporaire_prive(c.nom);
    ASSERT_FALSE(refuse.has_value()) << c.nom;
    EXPECT_NE(refuse.error().find(c.erreur), std::string::npos) << refuse.error();
  }
  EXPECT_EQ(mode_de(dossier / "ouvert"), 0755u);  // checked, never changed
}

TEST(TemporaireExclusif, ChaqueAppelDonneUnDossierNeufFermeAuxAutres) {
  essais::DossierTemporaire dossier;
  ::umask(0);
  std::set<std::filesystem::path> vus;
  for (int i = 0; i < 20; ++i) {
    const auto neuf = creer_temporaire_exclusif(dossier.chemin(), "import");
    ASSERT_TRUE(neuf.has_value()) << neuf.error();
    EXPECT_EQ(neuf->parent_path(), dossier.chemin());
    EXPECT_TRUE(neuf->filename().string().starts_with("import-"));
    EXPECT_EQ(mode_de(*neuf), 0700u);
    EXPECT_TRUE(vus.insert(*neuf).second);
  }
  EXPECT_FALSE(creer_temporaire_exclusif(dossier / "absent", "import").has_value());
}

}  // namespace
}  // namespace orvath::donnees
