// The path helpers: the lexical ones on tables of cases, the resolving ones
// on a real folder tree with symbolic links.

#include "coeur/app/claude_code/chemins.hpp"
#include "coeur/app/claude_code/tests/dossier_temporaire.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace orvath::coeur::claude_code {
namespace {

namespace fs = std::filesystem;

struct CasDeTexte {
  std::string_view entree;
  std::string_view attendu;
};

TEST(Chemins, FormesLexicales) {
  const CasDeTexte derniers[] = {{"a/b/", "b"}, {"///", "/"}, {"", ""}, {"/a", "a"}, {"a", "a"}};
  for (const auto& c : derniers) EXPECT_EQ(dernier_composant(c.entree), c.attendu) << c.entree;

  const CasDeTexte absolus[] = {{"/a/./b/../c", "/a/c"}, {"/../..", "/"}, {"", "/"}, {"a//b/", "/a/b"}};
  for (const auto& c : absolus) EXPECT_EQ(normaliser_absolu(c.entree), c.attendu) << c.entree;

  const CasDeTexte relatifs[] = {{"a//./b/../c", "a/b/../c"}, {"", ""}, {"./..", ".."}, {"/x/../y", "/y"}};
  for (const auto& c : relatifs) EXPECT_EQ(normaliser_relatif(c.entree), c.attendu) << c.entree;

  const CasDeTexte parents[] = {{"/a/b/", "/a"}, {"/a", "/"}, {"a", ""}, {"/", ""}, {"a/b", "a"}, {"", ""}};
  for (const auto& c : parents) EXPECT_EQ(dossier_parent(c.entree), c.attendu) << c.entree;

  const CasDeTexte unifies[] = {{"C:\\x\\", "C:/x"}, {"/", "/"}, {"a//", "a/"}, {"\\", "/"}};
  for (const auto& c : unifies) EXPECT_EQ(unifier_separateurs(c.entree), c.attendu) << c.entree;

  EXPECT_EQ(joindre_chemin("", "x"), "x");
  EXPECT_EQ(joindre_chemin("/", "x"), "/x");
  EXPECT_EQ(joindre_chemin("/a", "x"), "/a/x");
}

TEST(Chemins, InclusionDesDossiers) {
  const struct {
    std::string_view a, b;
    bool dans, sous;
  } cas[] = {
      {"", "/x", true, false},    {"/", "/x", true, false},       {"/x", "/x", true, true},
      {"/x", "/x/y", true, false}, {"/x/y", "/x", false, true},  {"/xy", "/x", false, false},
      {"/x", "/xy", false, false}, {"/x", "/", false, false},    {"/x", "", false, false},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(est_dans(c.a, c.b), c.dans) << c.a << " dans " << c.b;
    EXPECT_EQ(est_sous(c.a, c.b), c.sous) << c.a << " sous " << c.b;
  }
}

TEST(Chemins, ListesEtDossierPersonnelSansCasse) {
  const std::vector<std::string> dossiers{"/home/u/.ssh", "C:\\Users\\U\\AppData\\Local\\Orvath"};
  EXPECT_TRUE(est_dans_une_liste("/home/u/.SSH/config", dossiers));
  EXPECT_TRUE(est_dans_une_liste("/home/u/.ssh", dossiers));
  EXPECT_TRUE(est_dans_une_liste("c:/users/u/appdata/local/orvath/x", dossiers));
  EXPECT_FALSE(est_dans_une_liste("/home/u/.sshx", dossiers));
  EXPECT_FALSE(est_dans_une_liste("/home/u", dossiers));

  const struct {
    std::string_view dossier, chemin;
    bool attendu;
  } cas[] = {{"", "/x", true},           {"/", "/x", true},          {"/Users", "/Users/u", true},
             {"/home", "", true},        {"C:/Users", "x", true},    {"/home/u", "/HOME/U/x", true},
             {"/home/u", "/home/u", true}, {"/home/u", "", false},   {"/home/u", "/home/uv", false},
             {"/srv/p", "/home/u", false}};
  for (const auto& c : cas) EXPECT_EQ(contient_le_dossier(c.dossier, c.chemin), c.attendu) << c.dossier << " " << c.chemin;
}

TEST(Chemins, CheminsWindows) {
  EXPECT_TRUE(commence_par_un_lecteur_windows("C:\\x"));
  EXPECT_TRUE(commence_par_un_lecteur_windows("z:/"));
  EXPECT_FALSE(commence_par_un_lecteur_windows("C:x"));
  EXPECT_FALSE(commence_par_un_lecteur_windows("1:/"));
  EXPECT_TRUE(commence_par_un_chemin_windows("\\\\serveur\\partage"));
  EXPECT_FALSE(commence_par_un_chemin_windows("\\x"));
}

class Resolution : public testing::Test {
 protected:
  void SetUp() override {
    projet_ = racine_.dossier("projet");
    racine_.dossier("projet/src");
    racine_.dossier("dehors");
    fs::create_symlink(racine_ / "dehors", racine_ / "projet/sortie");          // absolute target
    fs::create_symlink("../projet/src", racine_ / "dehors/retour");             // relative target
    fs::create_symlink("boucle_b", racine_ / "boucle_a");
    fs::create_symlink("boucle_a", racine_ / "boucle_b");
  }
  essais::DossierTemporaire racine_;
  std::string projet_;
};

TEST_F(Resolution, SuitLesLiensEtGardeLaFinManquante) {
  EXPECT_EQ(resoudre_chemin(projet_ + "/sortie/x/y"), racine_ / "dehors/x/y");
  EXPECT_EQ(resoudre_chemin(racine_ / "dehors/retour/a.rs"), projet_ + "/src/a.rs");
  EXPECT_EQ(resoudre_chemin(projet_ + "/src/../src/./m.rs"), projet_ + "/src/m.rs");
  EXPECT_EQ(resoudre_chemin(projet_ + "/nouveau/dossier/"), projet_ + "/nouveau/dossier");
  EXPECT_EQ(resoudre_chemin("rel/../x"), "rel/../x");
  EXPECT_EQ(resoudre_chemin(""), "");
  EXPECT_EQ(resoudre_chemin("/"), "/");
  // A loop of links ends, on a path of the loop.
  const std::string boucle = resoudre_chemin(racine_ / "boucle_a/x");
  EXPECT_TRUE(boucle == racine_ / "boucle_a/x" || boucle == racine_ / "boucle_b/x") << boucle;
}

TEST_F(Resolution, LesEtapesNotentLePassageParUnLien) {
  const std::vector<EtapeDeChemin> etapes = resoudre_etapes(projet_ + "/sortie/../src");
  ASSERT_GE(etapes.size(), 3u);
  const auto n = etapes.size();
  EXPECT_EQ(etapes[n - 3], (EtapeDeChemin{racine_ / "dehors", true}));
  // ".." goes to the parent of the folder reached, not of the link.
  EXPECT_EQ(etapes[n - 2], (EtapeDeChemin{racine_.chemin(), false}));
  EXPECT_EQ(etapes[n - 1], (EtapeDeChemin{racine_ / "src", false}));
}

TEST_F(Resolution, CleDeDossierEtCheminDeLOutil) {
  EXPECT_EQ(cle_de_dossier("  " + projet_ + "/sortie/  "), racine_ / "dehors");
  EXPECT_EQ(cle_de_dossier("a\\b\\"), "a/b");
  EXPECT_EQ(chemin_de_l_outil(" src/x.rs\n", "/home/u", projet_), projet_ + "/src/x.rs");
  EXPECT_EQ(chemin_de_l_outil("", "/home/u", projet_), projet_);
  EXPECT_EQ(chemin_de_l_outil("~/notes", racine_.chemin(), projet_), racine_ / "notes");
  EXPECT_EQ(chemin_de_l_outil("sortie/f", "/home/u", projet_), racine_ / "dehors/f");
}

}  // namespace
}  // namespace orvath::coeur::claude_code
