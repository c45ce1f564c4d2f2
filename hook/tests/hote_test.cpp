// Host detection: the walk up the parent processes, over a /proc tree built
// in a temporary folder (links, comm and stat files as the kernel shows
// them).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "hook/hote.hpp"
#include "tests/soutien/dossier_temporaire.hpp"

namespace orvath::hook {
namespace {

namespace fs = std::filesystem;

class FauxProc {
 public:
  // A process `pid` whose parent is `parent`; `exe` is the link target
  // (none when empty), `comm` the comm file (none when absent).
  void processus(int pid, int parent, std::string exe, std::optional<std::string> comm = std::nullopt,
                 std::string nom_stat = "p") {
    const fs::path d = dossier_.chemin() / std::to_string(pid);
    fs::create_directories(d);
    if (!exe.empty()) fs::create_symlink(exe, d / "exe");
    if (comm) ecrire(d / "comm", *comm);
    ecrire(d / "stat", std::to_string(pid) + " (" + nom_stat + ") S " + std::to_string(parent) + " 1 1 0 -1\n");
  }
  void ecrire(const fs::path& chemin, const std::string& texte) { std::ofstream(chemin, std::ios::binary) << texte; }
  std::string racine() const { return dossier_.chemin().string(); }
  fs::path dossier(int pid) const { return dossier_.chemin() / std::to_string(pid); }

 private:
  orvath::essais::DossierTemporaire dossier_;
};

TEST(Hote, TerminalAuDessusDuShell) {
  FauxProc proc;
  proc.processus(300, 200, "/usr/bin/node");
  proc.processus(200, 100, "/usr/bin/bash");
  proc.processus(100, 1, "/usr/bin/kitty");
  const auto hote = chercher_hote_depuis(300, proc.racine());
  ASSERT_TRUE(hote.has_value());
  EXPECT_EQ(hote->bundle_id, "/usr/bin/kitty");
  EXPECT_EQ(hote->nom, "kitty");
  EXPECT_EQ(hote->pid, 100);

  const auto ancetres = remonter_ancetres(300, proc.racine());
  ASSERT_EQ(ancetres.size(), 3u);
  EXPECT_EQ(ancetres[0].nom_affiche, "node");
  EXPECT_FALSE(ancetres[0].connu);
  EXPECT_EQ(ancetres[1].pid, 200);
}

TEST(Hote, LEditeurLePlusProcheLEmporte) {
  FauxProc proc;
  proc.processus(300, 200, "/usr/bin/claude");
  proc.processus(200, 100, "/usr/share/code/code");
  proc.processus(100, 1, "/usr/bin/konsole");
  const auto hote = chercher_hote_depuis(300, proc.racine());
  ASSERT_TRUE(hote.has_value());
  EXPECT_EQ(hote->nom, "Visual Studio Code");
  EXPECT_EQ(hote->bundle_id, "/usr/share/code/code");
  EXPECT_EQ(hote->pid, 200);
}

TEST(Hote, NomDuProcessusQuandLeLienNeSeLitPas) {
  FauxProc proc;
  proc.processus(300, 200, "", "konsole\n");
  proc.processus(200, 100, "", " \t\xe3\x80\x80gnome-terminal-\n");  // cut by the kernel to 15 bytes
  proc.processus(100, 1, "", std::nullopt);
  auto ancetres = remonter_ancetres(300, proc.racine());
  ASSERT_EQ(ancetres.size(), 3u);
  EXPECT_TRUE(ancetres[0].connu);
  EXPECT_EQ(ancetres[0].identite, "konsole");
  EXPECT_FALSE(ancetres[1].connu);
  EXPECT_EQ(ancetres[1].identite, "gnome-terminal-");
  EXPECT_FALSE(ancetres[2].identite.has_value());
  EXPECT_EQ(ancetres[2].nom_affiche, "");

  const auto hote = chercher_hote_depuis(300, proc.racine());
  ASSERT_TRUE(hote.has_value());
  EXPECT_EQ(hote->bundle_id, "konsole");
  EXPECT_EQ(hote->nom, "Konsole");
  EXPECT_FALSE(chercher_hote_depuis(200, proc.racine()).has_value());
}

TEST(Hote, LienEnOctetsInvalides) {
  FauxProc proc;
  proc.processus(300, 1, "/opt/\xff\xfe/kitty");
  const auto hote = chercher_hote_depuis(300, proc.racine());
  ASSERT_TRUE(hote.has_value());
  EXPECT_EQ(hote->bundle_id, "/opt/\xef\xbf\xbd\xef\xbf\xbd/kitty");
}

TEST(Hote, TrenteDeuxProcessusAuPlus) {
  for (const int profondeur : {32, 33}) {
    FauxProc proc;
    // Processes 1000 (nearest) to 1000 + profondeur - 1, the terminal last.
    for (int i = 0; i < profondeur; ++i) {
      const bool terminal = i == profondeur - 1;
      proc.processus(1000 + i, terminal ? 1 : 1000 + i + 1, terminal ? "/usr/bin/foot" : "/bin/sh");
    }
    const auto ancetres = remonter_ancetres(1000, proc.racine());
    EXPECT_EQ(ancetres.size(), 32u);
    EXPECT_EQ(chercher_hote_depuis(1000, proc.racine()).has_value(), profondeur == 32) << profondeur;
  }
}

TEST(Hote, LaMarcheSArreteALInitEtAuxStatIllisibles) {
  FauxProc proc;
  proc.processus(1, 0, "/usr/bin/xterm");
  auto ancetres = remonter_ancetres(1, proc.racine());
  ASSERT_EQ(ancetres.size(), 1u);
  EXPECT_EQ(chercher_hote_depuis(1, proc.racine())->pid, 1);

  // The init process is examined only when it is the starting process.
  proc.processus(50, 1, "/bin/sh");
  EXPECT_EQ(remonter_ancetres(50, proc.racine()).size(), 1u);

  // A stat file without a parent ends the walk with the records made.
  proc.processus(70, 60, "/bin/sh");
  proc.processus(60, 1, "/usr/bin/tilix");
  proc.ecrire(proc.dossier(70) / "stat", "70 sans parenthese S 60\n");
  EXPECT_EQ(remonter_ancetres(70, proc.racine()).size(), 1u);
  proc.ecrire(proc.dossier(70) / "stat", "70 (sh) S 60 \xff\n");
  EXPECT_EQ(remonter_ancetres(70, proc.racine()).size(), 1u);
  proc.ecrire(proc.dossier(70) / "stat", "70 (a (b) c) S 60 1\n");
  EXPECT_EQ(chercher_hote_depuis(70, proc.racine())->nom, "Tilix");

  // A process that vanished: no link, no comm, no stat.
  const auto seul = remonter_ancetres(999, proc.racine());
  ASSERT_EQ(seul.size(), 1u);
  EXPECT_FALSE(seul[0].identite.has_value());
}

TEST(Hote, ParentDepuisStat) {
  const std::pair<std::string_view, std::optional<std::int32_t>> cas[] = {
      {"1234 (a (b) c) S 1000 1 1", 1000},
      {"1234 (x) S   77", 77},
      {"1234 (a) b) S 5 6", 5},
      {"1 (x) S +7", 7},
      {"1 (x) S -3", -3},
      {"1 (x) S 2147483647\n", std::nullopt},  // the line feed is part of the last piece
      {"1 (x) S 2147483647 0", 2147483647},
      {"1 (x) S 2147483648 0", std::nullopt},
      {"1 (x) S +-3 0", std::nullopt},
      {"1 (x) S 12a 0", std::nullopt},
      {"1 (x) S", std::nullopt},
      {"1 (x)", std::nullopt},
      {"1 x S 5", std::nullopt},
  };
  for (const auto& [stat, parent] : cas) EXPECT_EQ(parent_depuis_stat(stat), parent) << stat;
}

TEST(Hote, NomDeProgramme) {
  const std::pair<std::string_view, std::string_view> cas[] = {
      {"/usr/bin/kitty", "kitty"},   {"kitty", "kitty"},       {"kitty/", "kitty"},
      {"a//b", "b"},                 {"a/b/.", "b"},           {"./kitty", "kitty"},
      {"a/b/..", ""},                {".", ""},                {"..", ""},
      {"/", "/"},                    {"///", "/"},             {"", ""},
      {"/x/Alacritty.exe", "Alacritty"}, {"Code.EXE", "Code"}, {".exe", ""},
      {"/opt/exe", "exe"},           {"a.ex", "a.ex"},
  };
  for (const auto& [identite, nom] : cas) EXPECT_EQ(nom_de_programme(identite), nom) << identite;
}

TEST(Hote, TableDesHotes) {
  const std::pair<std::string_view, std::optional<std::string_view>> cas[] = {
      {"kitty", "kitty"},
      {"KITTY", "kitty"},
      {"WezTerm-GUI", "WezTerm"},
      {"\xe2\x84\xaaonsole", "Konsole"},  // Kelvin sign lower-cases to "k"
      {"k\xc4\xb1tty", std::nullopt},    // dotless i has no ASCII lower case
      {"gnome-terminal-", std::nullopt},
      {"gnome-terminal-server", "Terminal"},
      {"windowsterminal", "Terminal Windows"},
      {"code-insiders", "Visual Studio Code Insiders"},
      {"sublime_text", "Sublime Text"},
      {"studio64", "Android Studio"},
      {"gvim", "Vim"},
      {"vim", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [nom, affiche] : cas) EXPECT_EQ(nom_affiche_connu(nom), affiche) << nom;

  FauxProc proc;
  proc.processus(10, 1, "/opt/Alacritty.exe");
  EXPECT_EQ(chercher_hote_depuis(10, proc.racine())->nom, "Alacritty");
}

}  // namespace
}  // namespace orvath::hook
