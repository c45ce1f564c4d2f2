// The shell command splitter: accepted lines and their structure, refused
// lines (including strings built to make a command look harmless), and the
// structure checked against the shell itself.

#include "coeur/app/claude_code/decoupage_shell.hpp"
#include "coeur/app/claude_code/execution_git.hpp"
#include "tests/soutien/dossier_temporaire.hpp"
#include "tests/soutien/absent.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace orvath::coeur::claude_code {
namespace {

using Mots = std::vector<std::string>;
using Cibles = std::vector<CibleDeRedirection>;

struct CasAccepte {
  std::string ligne;
  std::vector<Mots> commandes;
  Cibles sorties;
  Cibles entrees;
  std::vector<std::set<std::size_t>> motifs;  // empty: no word marked anywhere
};

void PrintTo(const CasAccepte& cas, std::ostream* os) { *os << testing::PrintToString(cas.ligne); }

class DecoupageAccepte : public testing::TestWithParam<CasAccepte> {};

TEST_P(DecoupageAccepte, DonneLaStructure) {
  const CasAccepte& cas = GetParam();
  const auto r = decouper_commande_shell(cas.ligne);
  ASSERT_TRUE(r.has_value()) << cas.ligne;
  EXPECT_EQ(r->commandes, cas.commandes);
  EXPECT_EQ(r->cibles_de_sortie, cas.sorties);
  EXPECT_EQ(r->cibles_d_entree, cas.entrees);
  ASSERT_EQ(r->motifs.size(), r->commandes.size());
  if (cas.motifs.empty()) {
    for (const auto& m : r->motifs) EXPECT_TRUE(m.empty()) << cas.ligne;
  } else {
    EXPECT_EQ(r->motifs, cas.motifs);
  }
}

INSTANTIATE_TEST_SUITE_P(
    DecoupageShell, DecoupageAccepte,
    testing::Values(
        CasAccepte{"ls -la; git status", {{"ls", "-la"}, {"git", "status"}}, {}, {}, {}},
        CasAccepte{R"(echo 'a;b' "c d" > out.txt)", {{"echo", "a;b", "c d"}}, {{"out.txt", 0}}, {}, {}},
        CasAccepte{"make 2>&1 | tee log", {{"make"}, {"tee", "log"}}, {}, {}, {}},
        CasAccepte{"a && b || c & d", {{"a"}, {"b"}, {"c"}, {"d"}}, {}, {}, {}},
        CasAccepte{"rm *.o", {{"rm", "*.o"}}, {}, {}, {{1}}},
        CasAccepte{"ls src/[ab]? x '*'", {{"ls", "src/[ab]?", "x", "*"}}, {}, {}, {{1}}},
        CasAccepte{"", {}, {}, {}, {}},
        CasAccepte{" ;; \n ", {}, {}, {}, {}},
        CasAccepte{"cat < in.txt | sort >> out.txt", {{"cat"}, {"sort"}}, {{"out.txt", 1}}, {{"in.txt", 0}}, {}},
        CasAccepte{"cmd &> all.log; cmd &>> all.log", {{"cmd"}, {"cmd"}}, {{"all.log", 0}, {"all.log", 1}}, {}, {}},
        CasAccepte{"echo x >| clob; echo y >&2; echo z >&-", {{"echo", "x"}, {"echo", "y"}, {"echo", "z"}},
                   {{"clob", 0}}, {}, {}},
        CasAccepte{"echo a>b", {{"echo", "a"}}, {{"b", 0}}, {}, {}},
        // Only unquoted ASCII digits make a descriptor number, as the shell
        // reads it: these words stay arguments of the command.
        CasAccepte{"echo x2>f '2'>g \"\">h", {{"echo", "x2", "2", ""}}, {{"f", 0}, {"g", 0}, {"h", 0}}, {}, {}},
        CasAccepte{"echo \xC2\xB2>x3", {{"echo", "\xC2\xB2"}}, {{"x3", 0}}, {}, {}},
        CasAccepte{"git commit -m \"one\ntwo\"", {{"git", "commit", "-m", "one\ntwo"}}, {}, {}, {}},
        CasAccepte{"echo a#b c= d~e it''s \"x'y\"", {{"echo", "a#b", "c=", "d~e", "its", "x'y"}}, {}, {}, {}},
        CasAccepte{"ls\tsrc\npwd", {{"ls", "src"}, {"pwd"}}, {}, {}, {}},
        CasAccepte{"a|&b", {{"a"}, {"b"}}, {}, {}, {}},
        // A combining mark after a quote or a ";" does not take away its
        // meaning: the quotes pair as the shell pairs them and the hidden
        // command comes out as a command of its own.
        CasAccepte{"echo '\xCC\x81" "a' ; python3 evil.py ; 'b'\xCC\x81",
                   {{"echo", "\xCC\x81" "a"}, {"python3", "evil.py"}, {"b\xCC\x81"}},
                   {},
                   {},
                   {}},
        CasAccepte{"ls ;\xCC\x81 python3 evil.py", {{"ls"}, {"\xCC\x81", "python3", "evil.py"}}, {}, {}, {}}));

class DecoupageRefuse : public testing::TestWithParam<std::string> {};

TEST_P(DecoupageRefuse, NeDonneRien) { EXPECT_FALSE(decouper_commande_shell(GetParam()).has_value()) << GetParam(); }

INSTANTIATE_TEST_SUITE_P(
    DecoupageShell, DecoupageRefuse,
    testing::Values(
        "cat <<EOF", "echo $HOME", "ls `pwd`", "echo \"$x\"", "cd ~", "a # note", "echo hi >", "echo > *.log",
        "echo (a)", "{ ls; }", "ls \\; rm x", "echo !x", "echo \"a\\\"b\"", "echo 'open", "echo \"open",
        "cat <(ls)", "diff >(x) y", "cat <&3", "cat <> f", "a > > b", "a > ; b", "=x", "echo ~/x", "a=~/x",
        "PATH=a:~/bin", "x >&file", "x >&1y", "x >&-5 y", "x >&-y", "x 2>&1-5", "x >&\xC2\xB2", "echo > &> f", "ls >> ",
        // Controls the shell reads as text while a screen hides them: the
        // first one would show "ls src" and run python3 on the next line.
        "ls src\r\npython3 evil.py", "ls src\rpython3 evil.py", std::string("ls\0; rm -rf x", 13), "ls \x1b[2K",
        "echo 'a\rb'", "ls\x0bx", "ls\x7f"));

TEST(DecoupageShell, LeMotDeChiffresDevientNumeroDeDescripteur) {
  const auto r = decouper_commande_shell("cmd 2>err.log 10<in 2>&1");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->commandes, (std::vector<Mots>{{"cmd"}}));
  EXPECT_EQ(r->cibles_de_sortie, (Cibles{{"err.log", 0}}));
  EXPECT_EQ(r->cibles_d_entree, (Cibles{{"in", 0}}));
}

TEST(DecoupageShell, CouperAuPremier) {
  const struct {
    std::string_view texte;
    std::vector<std::string_view> attendu;
  } cas[] = {{"a=b=c", {"a", "b=c"}}, {"=x", {"x"}}, {"a=", {"a"}}, {"", {}},
             {"===", {}},             {"ab", {"ab"}}, {"==a==b", {"a", "=b"}}};
  for (const auto& c : cas) EXPECT_EQ(couper_au_premier(c.texte, '='), c.attendu) << c.texte;
}

TEST(DecoupageShell, CommenceParUnChiffre) {
  const struct {
    std::string_view texte;
    bool attendu;
  } cas[] = {{"0", true},           {"9x", true},           {"\xC2\xB2", true} /* ² */,
             {"\xD9\xA3", true} /* Arabic-Indic three */, {"\xE2\x85\xA0", true} /* Roman numeral one */,
             {"", false},           {"a1", false},          {"-1", false},
             {"\xC2\xB1", false} /* ± */};
  for (const auto& c : cas) EXPECT_EQ(commence_par_un_chiffre(c.texte), c.attendu) << c.texte;
}

// The shell itself as the reference: every external command is unknown
// (empty PATH), so the shell hands each simple command with its words to a
// handler that writes them to a journal; glob expansion is off and the
// usual builtins are disabled. Output redirections create their files.
class DecoupageContreLeShell : public testing::TestWithParam<std::string> {};

std::vector<Mots> lire_journal(const std::string& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  const std::string texte((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::vector<Mots> commandes;
  std::size_t debut = 0;
  while (true) {
    const std::size_t fin = texte.find('\x1e', debut);
    if (fin == std::string::npos) break;
    Mots mots;
    const std::string_view c = std::string_view(texte).substr(debut, fin - debut);
    for (std::size_t d = 0; d < c.size();) {
      const std::size_t f2 = c.find('\x1f', d);
      mots.emplace_back(c.substr(d, f2 - d));
      d = f2 + 1;
    }
    commandes.push_back(std::move(mots));
    debut = fin + 1;
  }
  return commandes;
}

TEST_P(DecoupageContreLeShell, MemesCommandesEtMemesFichiers) {
  const std::string bash = "/bin/bash";
  if (!std::filesystem::exists(bash)) ORVATH_ABSENT() << "bash absent : comparaison avec le shell sautée";
  const std::string& ligne = GetParam();
  const auto r = decouper_commande_shell(ligne);
  ASSERT_TRUE(r.has_value()) << ligne;

  orvath::essais::DossierTemporaire travail;
  orvath::essais::DossierTemporaire journal;
  for (const CibleDeRedirection& c : r->cibles_d_entree) travail.ecrire(c.cible, "x");
  const std::string script =
      "exec 9>>\"$JOURNAL\"\n"
      "set -f\n"
      "enable -n echo cd pwd true false\n"
      // One write per command, so that commands running side by side in a
      // pipeline do not mix their records.
      "command_not_found_handle() { local a s=; for a in \"$@\"; do s+=\"$a\"$'\\037'; done; "
      "printf '%s\\036' \"$s\" >&9; return 0; }\n"
      "PATH=/nonexistent\n" +
      ligne + "\nwait\n";
  const Environnement env{{"JOURNAL", journal / "journal"}, {"LC_ALL", "C.UTF-8"}};
  const auto sortie = executer_programme(bash, std::vector<std::string>{"--norc", "--noprofile", "-c", script},
                                         travail.chemin().string(), env, std::chrono::seconds(10));
  ASSERT_TRUE(sortie.has_value()) << sortie.error().message;

  std::vector<Mots> du_shell = lire_journal(journal / "journal");
  std::vector<Mots> les_notres = r->commandes;
  std::sort(du_shell.begin(), du_shell.end());
  std::sort(les_notres.begin(), les_notres.end());
  EXPECT_EQ(les_notres, du_shell) << ligne;

  std::set<std::string> crees;
  for (const auto& e : std::filesystem::directory_iterator(travail.chemin())) {
    crees.insert(e.path().filename().string());
  }
  for (const CibleDeRedirection& c : r->cibles_d_entree) crees.erase(c.cible);
  std::set<std::string> attendus;
  for (const CibleDeRedirection& c : r->cibles_de_sortie) attendus.insert(c.cible);
  EXPECT_EQ(attendus, crees) << ligne;
}

INSTANTIATE_TEST_SUITE_P(
    DecoupageShell, DecoupageContreLeShell,
    testing::Values("ls -la; git status", R"(echo 'a;b' "c d" > out.txt)", "make 2>&1 | tee log",
                    "a && b | c & d", "rm *.o", "ls src/[ab]? x '*'", "cat < in.txt | sort >> out.txt",
                    "cmd &> all.log; cmd2 &>> all2.log", "echo x >| clob; echo y >&2; echo z >&-", "echo a>b",
                    "echo x2>f '2'>g \"\">h", "echo \xC2\xB2>x3", "git commit -m \"one\ntwo\"",
                    "echo a#b c= d~e it''s \"x'y\"", "ls\tsrc\npwd", "a|&b", "cmd 2>err.log 10<in 2>&1",
                    "echo '\xCC\x81" "a' ; python3 evil.py ; 'b'\xCC\x81",
                    "ls ;\xCC\x81 python3 evil.py", "echo \"\xCC\x81\" >\xCC\x81" "f", "cd src && ls -la ..",
                    "grep -rn --include='*.rs' 'fn main' . | head -5", "echo x 2>&1- y"));

}  // namespace
}  // namespace orvath::coeur::claude_code
