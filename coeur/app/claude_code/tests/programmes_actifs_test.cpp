// The scan of running programs: names from paths, a process folder tree
// made in the test, and the real process file system, where this test
// program must appear.

#include "coeur/app/claude_code/programmes_actifs.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/soutien/dossier_temporaire.hpp"

namespace orvath::coeur::claude_code {
namespace {

namespace fs = std::filesystem;

}  // namespace

void PrintTo(const ProgrammeEnCours& p, std::ostream* sortie) { *sortie << p.nom << " <- " << p.chemin; }

namespace {

TEST(ProgrammesActifs, NomDeProgramme) {
  const struct {
    std::string chemin;
    std::optional<std::string> nom;
  } cas[] = {
      {"/usr/bin/editeur", "editeur"}, {"C:\\Games\\Jeu.exe", "Jeu"},  {"/opt/x/Jeu.Exe", "Jeu.Exe"},
      {".exe", ""},                    {"/usr/bin/", std::nullopt},    {"", std::nullopt},
      {"a.EXE", "a"},                  {"/x/.exe.exe", ".exe"},        {"nom", "nom"},
      {"C:\\x/y\\z", "z"},
  };
  for (const auto& c : cas) {
    const auto r = nom_de_programme(c.chemin);
    EXPECT_EQ(r ? std::optional<std::string>(r->nom) : std::nullopt, c.nom) << c.chemin;
    if (r) {
      EXPECT_EQ(r->chemin, c.chemin);
    }
  }
}

TEST(ProgrammesActifs, ArbreDeProcessus) {
  orvath::essais::DossierTemporaire d;
  const std::string proc = d.dossier("proc");
  // 10: an executable and a command line with a path.
  d.dossier("proc/10");
  fs::create_symlink("/usr/bin/editeur", proc + "/10/exe");
  d.ecrire("proc/10/cmdline", std::string("/opt/jeux/Jeu.exe\0--plein-ecran\0", 32));
  // 20: a command line without a separator gives nothing of its own.
  d.dossier("proc/20");
  fs::create_symlink("/usr/bin/python3", proc + "/20/exe");
  d.ecrire("proc/20/cmdline", std::string("python3\0script.py\0", 18));
  // 30: another user's process, whose "exe" cannot be read.
  d.ecrire("proc/30/cmdline", "C:\\Games\\Autre.exe");
  // Not processes.
  d.ecrire("proc/self/cmdline", "/bin/x");
  d.ecrire("proc/12a/cmdline", "/bin/y");

  auto programmes = lister_programmes(proc);
  std::sort(programmes.begin(), programmes.end(),
            [](const auto& a, const auto& b) { return a.chemin < b.chemin; });
  EXPECT_EQ(programmes, (std::vector<ProgrammeEnCours>{{"Jeu", "/opt/jeux/Jeu.exe"},
                                                       {"editeur", "/usr/bin/editeur"},
                                                       {"python3", "/usr/bin/python3"},
                                                       {"Autre", "C:\\Games\\Autre.exe"}}));
  EXPECT_TRUE(lister_programmes(d / "absent").empty());
}

TEST(ProgrammesActifs, CeProgrammeEstDansLaListe) {
  const std::string moi = fs::read_symlink("/proc/self/exe").filename().string();
  const auto programmes = lister_programmes();
  EXPECT_TRUE(std::any_of(programmes.begin(), programmes.end(), [&](const auto& p) { return p.nom == moi; })) << moi;
}

}  // namespace
}  // namespace orvath::coeur::claude_code
