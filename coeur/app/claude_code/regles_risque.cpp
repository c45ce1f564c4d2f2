#include "coeur/app/claude_code/regles_risque.hpp"

#include "coeur/app/claude_code/decoupage_shell.hpp"
#include "coeur/app/claude_code/expression_reguliere.hpp"
#include "coeur/app/claude_code/texte_unicode.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace orvath::coeur::claude_code {

namespace {

using namespace std::string_view_literals;

constexpr std::string_view libelle_reglages = "fichier de sécurité ou de réglages";

constexpr std::array<RegleDeRisque, 18> regles{{
    {R"re((^|[;&|(\s])sudo\s)re", "commande avec sudo"},
    {R"re((^|[;&|(\s])rm\s+(-[a-zA-Z]*[rRf]|--recursive|--force))re", "suppression récursive ou forcée"},
    {R"re(git\s+push\b[^;&|]*(\s-f\b|--force))re", "git push forcé"},
    {R"re(git\s+reset\s+[^;&|]*--hard)re", "git reset --hard"},
    {R"re(git\s+clean\s+[^;&|]*-[a-zA-Z]*f)re", "git clean -f"},
    {R"re(git\s+(branch|tag)\s+[^;&|]*-D\b)re", "suppression forcée de branche"},
    {R"re((curl|wget)\b[^;&]*\|\s*(sudo\s+)?(ba|z|fi|da|k)?sh\b)re", "script téléchargé et exécuté"},
    {R"re((chmod|chown)\s+[^;&|]*-[a-zA-Z]*R)re", "changement récursif des droits"},
    {R"re((^|[;&|(\s])(mkfs|diskutil\s+(erase|partition)|dd\s+[^;&|]*of=))re", "écriture directe sur un disque"},
    {R"re((^|[;&|(\s])(shutdown|reboot|halt)\b)re", "arrêt du Mac"},
    // systemctl and crontab change the services and timed jobs of a Linux
    // system as launchctl does elsewhere.
    {R"re((^|[;&|(\s])(launchctl|defaults\s+write|csrutil|spctl|tccutil|systemctl|crontab)\b)re",
     "réglage du système"},
    {R"re((npm|pnpm|yarn|cargo|gem|twine|poetry)\s+publish\b|swift\s+package\s+publish)re", "publication d'un paquet"},
    {R"re(docker\s+(system|volume|image)\s+prune|docker\s+rm\s+-f)re", "suppression Docker"},
    // Whole-disk block devices of Linux beside the disks of other systems.
    {R"re(>\s*/dev/(disk|rdisk|sd[a-z]|hd[a-z]|vd[a-z]|xvd[a-z]|nvme[0-9]|mmcblk[0-9]|md[0-9]|dm-[0-9]|loop[0-9]|mapper/))re",
     "écriture directe sur un disque"},
    {R"re(:\(\)\s*\{)re", "commande destructrice"},
    // The user's sensitive files under "~", "$HOME", "/Users/…" and
    // "/home/…"; the home folder in use is added by `nomme_sous_la_maison`.
    {R"re((~|\$HOME|/Users/[^/\s]+|/home/[^/\s]+)/\.(ssh|gnupg|aws|claude/settings))re", libelle_reglages},
    {R"re((~|\$HOME|/Users/[^/\s]+|/home/[^/\s]+)/\.(netrc|git-credentials|docker|kube|npmrc|zshrc|zshenv|zprofile|zlogin|bashrc|bash_profile|bash_login|profile)\b)re",
     libelle_reglages},
    {R"re((^|[;&|(\s])(curl|wget|nc|ncat|netcat|ssh|scp|sftp|rsync|ftp|telnet|socat)\b)re", "commande réseau"},
}};

// Positions of the two rules on the user's sensitive files.
constexpr std::size_t regle_fichiers_surs = 15;
constexpr std::size_t regle_fichiers_de_reglages = 16;

ExpressionReguliere compiler_ou_arreter(std::string_view source) {
  auto e = ExpressionReguliere::compiler(source);
  // The expressions are constants of this file: one that does not compile
  // is a programming error caught by the first test run.
  if (!e) std::abort();
  return std::move(*e);
}

const std::vector<ExpressionReguliere>& expressions_des_regles() {
  static const std::vector<ExpressionReguliere> expressions = [] {
    std::vector<ExpressionReguliere> v;
    v.reserve(regles.size());
    for (const RegleDeRisque& r : regles) v.push_back(compiler_ou_arreter(r.source));
    return v;
  }();
  return expressions;
}

// The sensitive files of rules 16 and 17 as they follow "/." under a home
// folder.
constexpr std::array fichiers_surs{"ssh"sv, "gnupg"sv, "aws"sv, "claude/settings"sv};
constexpr std::array fichiers_de_reglages{"netrc"sv,    "git-credentials"sv, "docker"sv,       "kube"sv,
                                          "npmrc"sv,    "zshrc"sv,           "zshenv"sv,       "zprofile"sv,
                                          "zlogin"sv,   "bashrc"sv,          "bash_profile"sv, "bash_login"sv,
                                          "profile"sv};

bool caractere_de_mot(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The line names one of the files under the home folder written out in
// full: the folder, "/.", then a name; with `borne`, a name that ends a
// word (what "\b" asks of the same rule written for "~").
template <std::size_t N>
bool nomme_sous_la_maison(std::string_view ligne, std::string_view maison, const std::array<std::string_view, N>& noms,
                          bool borne) {
  while (maison.size() > 1 && maison.back() == '/') maison.remove_suffix(1);
  std::string debut(maison);
  debut += "/.";
  for (std::size_t p = ligne.find(debut); p != std::string_view::npos; p = ligne.find(debut, p + 1)) {
    const std::string_view suite = ligne.substr(p + debut.size());
    for (const std::string_view nom : noms) {
      if (!suite.starts_with(nom)) continue;
      if (!borne || suite.size() == nom.size() || !caractere_de_mot(suite[nom.size()])) return true;
    }
  }
  return false;
}

template <std::size_t N>
bool contient(const std::array<std::string_view, N>& liste, std::string_view mot) {
  return std::find(liste.begin(), liste.end(), mot) != liste.end();
}

bool contient(std::span<const std::string_view> liste, std::string_view mot) {
  return std::find(liste.begin(), liste.end(), mot) != liste.end();
}

std::string_view mot(std::span<const std::string> mots, std::size_t i) {
  return i < mots.size() ? std::string_view(mots[i]) : std::string_view();
}

bool commence_par(std::string_view texte, std::string_view debut) {
  return texte.substr(0, debut.size()) == debut;
}

constexpr std::array commandes_sures{
    "ls"sv,   "cat"sv,   "head"sv,  "tail"sv,     "wc"sv,      "grep"sv,  "rg"sv,   "echo"sv,
    "pwd"sv,  "which"sv, "file"sv,  "stat"sv,     "tree"sv,    "du"sv,    "sort"sv, "uniq"sv,
    "cut"sv,  "tr"sv,    "diff"sv,  "true"sv,     "false"sv,   "basename"sv, "dirname"sv, "date"sv,
    "cd"sv,   "mkdir"sv, "touch"sv, "find"sv,     "pytest"sv,
};

constexpr std::array sous_commandes_go{"build"sv, "test"sv, "vet"sv, "fmt"sv};
constexpr std::array sous_commandes_npm{"test"sv, "run"sv};
constexpr std::array sous_commandes_cargo{"build"sv, "test"sv, "check"sv, "fmt"sv, "clippy"sv};
constexpr std::array sous_commandes_swift{"build"sv, "test"sv};
constexpr std::array sous_commandes_git{"status"sv, "diff"sv,      "log"sv,      "show"sv,  "branch"sv, "add"sv,
                                        "commit"sv, "rev-parse"sv, "ls-files"sv, "blame"sv, "stash"sv};

constexpr std::array risque_rg{"--pre"sv, "--pre-glob"sv, "-z"sv, "--search-zip"sv, "--hostname-bin"sv};
constexpr std::array risque_git{"--output"sv, "--ext-diff"sv,    "--textconv"sv, "-c"sv,         "-C"sv,
                                "--exec"sv,   "--upload-pack"sv, "--git-dir"sv,  "--work-tree"sv, "-D"sv,
                                "-M"sv,       "--force"sv,       "-f"sv,         "--exec-path"sv};
constexpr std::array risque_find{"-exec"sv,    "-execdir"sv, "-ok"sv,       "-okdir"sv, "-delete"sv,
                                 "-fprint"sv,  "-fprint0"sv, "-fprintf"sv,  "-fls"sv};
constexpr std::array risque_tree{"-o"sv};
constexpr std::array risque_file{"-C"sv, "--compile"sv};
constexpr std::array risque_xcodebuild{"archive"sv,           "install"sv,           "installsrc"sv,
                                       "-exportArchive"sv,    "-exportNotarizedApp"sv, "-allowProvisioningUpdates"sv};

constexpr std::array liens_ls{"-L"sv};
constexpr std::array liens_rg{"-L"sv, "--follow"sv};
constexpr std::array liens_grep{"-R"sv, "--dereference-recursive"sv};
constexpr std::array liens_find{"-L"sv, "-H"sv, "-follow"sv};
constexpr std::array liens_tree{"-l"sv};
constexpr std::array liens_diff{"-r"sv, "--recursive"sv};

constexpr std::array motifs_rg{"--glob"sv, "-g"sv, "--iglob"sv};
constexpr std::array motifs_grep{"--include"sv, "--exclude"sv, "--exclude-dir"sv};
constexpr std::array motifs_find{"-name"sv, "-iname"sv, "-path"sv, "-ipath"sv, "-regex"sv, "-iregex"sv};
constexpr std::array motifs_tree{"-P"sv, "-I"sv};

constexpr std::array liste_r{"--files"sv,        "--glob"sv,           "--type"sv,          "--type-not"sv,
                             "--hidden"sv,       "--no-ignore"sv,      "--line-number"sv,   "--count"sv,
                             "--fixed-strings"sv, "--ignore-case"sv,   "--context"sv,       "--after-context"sv,
                             "--before-context"sv, "--files-with-matches"sv, "--color"sv,   "--no-heading"sv,
                             "--sort"sv};
constexpr std::array liste_c{"--delimiter"sv, "--fields"sv, "--characters"sv, "--only-delimited"sv};
constexpr std::array liste_g{"--include"sv,       "--exclude"sv,        "--exclude-dir"sv,   "--color"sv,
                             "--line-number"sv,   "--recursive"sv,      "--ignore-case"sv,   "--count"sv,
                             "--files-with-matches"sv, "--context"sv,   "--after-context"sv, "--before-context"sv,
                             "--fixed-strings"sv, "--extended-regexp"sv};
constexpr std::array liste_s{"--reverse"sv,     "--numeric-sort"sv, "--unique"sv,
                             "--ignore-case"sv, "--key"sv,          "--field-separator"sv};
constexpr std::array liste_d{"--unified"sv,     "--brief"sv, "--ignore-all-space"sv,
                             "--ignore-case"sv, "--color"sv, "--side-by-side"sv};
constexpr std::array liste_w{"--configuration"sv, "--filter"sv, "--skip"sv,   "--parallel"sv,
                             "--verbose"sv,       "--target"sv, "--product"sv, "--enable-code-coverage"sv,
                             "--show-bin-path"sv};
constexpr std::array liste_k{"--release"sv,  "--all"sv,         "--workspace"sv,     "--all-targets"sv,
                             "--all-features"sv, "--no-default-features"sv, "--features"sv, "--package"sv,
                             "--lib"sv,      "--bins"sv,        "--bin"sv,           "--tests"sv,
                             "--test"sv,     "--locked"sv,      "--quiet"sv,         "--verbose"sv,
                             "--check"sv,    "--"sv,            "--nocapture"sv,     "--test-threads"sv,
                             "--ignored"sv,  "--include-ignored"sv, "--show-output"sv, "--exact"sv};
constexpr std::array liste_p{"--tb"sv,      "--maxfail"sv,     "--lf"sv,            "--ff"sv,
                             "--last-failed"sv, "--failed-first"sv, "--co"sv,       "--collect-only"sv,
                             "--verbose"sv, "--quiet"sv,       "--exitfirst"sv};
constexpr std::array liste_f{"-name"sv,  "-iname"sv,   "-path"sv,   "-ipath"sv,  "-type"sv,  "-maxdepth"sv,
                             "-mindepth"sv, "-size"sv, "-mtime"sv,  "-mmin"sv,   "-newer"sv, "-not"sv,
                             "-print"sv, "-print0"sv,  "-empty"sv,  "-prune"sv,  "-o"sv,     "-a"sv,
                             "-and"sv,   "-or"sv,      "-depth"sv,  "-regex"sv,  "-iregex"sv, "-perm"sv,
                             "-P"sv,     "-E"sv,       "-s"sv,      "-x"sv,      "-d"sv};
constexpr std::array liste_o{"-v"sv,    "-run"sv,      "-count"sv, "-race"sv, "-short"sv, "-cover"sv, "-timeout"sv,
                             "-tags"sv, "-failfast"sv, "-l"sv,     "-n"sv,    "-x"sv,     "-json"sv};
constexpr std::array liste_x{"-project"sv,     "-workspace"sv,   "-scheme"sv,
                             "-configuration"sv, "-destination"sv, "-derivedDataPath"sv,
                             "-sdk"sv,         "-list"sv,        "-showBuildSettings"sv,
                             "-quiet"sv,       "-only-testing"sv, "-skip-testing"sv,
                             "-skipPackageUpdates"sv, "-disableAutomaticPackageResolution"sv, "-resultBundlePath"sv,
                             "-parallel-testing-enabled"sv, "-testPlan"sv};
constexpr std::array longs_npm{"--silent"sv, "--if-present"sv};
constexpr std::array longs_tree{"--dirsfirst"sv, "--noreport"sv};

constexpr std::array liste_l{"--oneline"sv,   "--graph"sv,       "--decorate"sv,  "--all"sv,       "--stat"sv,
                             "--shortstat"sv, "--name-only"sv,   "--name-status"sv, "--max-count"sv, "--since"sv,
                             "--until"sv,     "--after"sv,       "--before"sv,    "--author"sv,    "--grep"sv,
                             "--format"sv,    "--pretty"sv,      "--follow"sv,    "--patch"sv,     "--reverse"sv,
                             "--abbrev-commit"sv, "--no-merges"sv, "--merges"sv,  "--first-parent"sv, "--branches"sv,
                             "--date"sv,      "--no-color"sv,    "--color"sv,     "--no-ext-diff"sv, "--no-textconv"sv,
                             "--no-patch"sv};
constexpr std::array liste_t{"--stat"sv,      "--cached"sv,      "--staged"sv,    "--name-only"sv, "--name-status"sv,
                             "--numstat"sv,   "--shortstat"sv,   "--color"sv,     "--no-color"sv,  "--word-diff"sv,
                             "--unified"sv,   "--check"sv,       "--summary"sv,   "--ignore-all-space"sv,
                             "--minimal"sv,   "--patience"sv,    "--histogram"sv, "--patch"sv,     "--raw"sv,
                             "--no-ext-diff"sv, "--no-textconv"sv};
constexpr std::array longs_status{"--short"sv,           "--branch"sv,  "--porcelain"sv,
                                  "--untracked-files"sv, "--ignored"sv, "--long"sv};
constexpr std::array longs_add{"--all"sv, "--update"sv, "--verbose"sv, "--dry-run"sv};
constexpr std::array longs_commit{"--message"sv, "--all"sv, "--quiet"sv, "--verbose"sv};
constexpr std::array longs_branch{"--list"sv,      "--show-current"sv, "--contains"sv, "--merged"sv,
                                  "--no-merged"sv, "--all"sv,          "--remotes"sv,  "--verbose"sv};
constexpr std::array longs_rev_parse{"--abbrev-ref"sv, "--show-toplevel"sv,        "--short"sv,
                                     "--verify"sv,     "--is-inside-work-tree"sv, "--show-prefix"sv};
constexpr std::array longs_ls_files{"--others"sv,  "--modified"sv,         "--cached"sv,
                                    "--deleted"sv, "--exclude-standard"sv, "--error-unmatch"sv};
constexpr std::array longs_stash{"--include-untracked"sv, "--keep-index"sv, "--message"sv, "--patch"sv};

constexpr SpecOptions lettres(std::string_view simples, std::string_view a_valeur,
                              std::span<const std::string_view> longs, bool nombres, bool double_tiret) {
  return {simples, a_valeur, longs, nombres, double_tiret, ModeOptions::lettres};
}

constexpr SpecOptions noms_a_un_tiret(std::span<const std::string_view> longs) {
  return {{}, {}, longs, false, false, ModeOptions::noms_a_un_tiret};
}

struct EntreeDOptions {
  std::string_view commande;
  SpecOptions options;
};

const EntreeDOptions options_des_commandes[] = {
    {"ls", lettres("aAlhrRtSdF1GTpiogn", "", {}, false, true)},
    {"wc", lettres("lwcmL", "", {}, false, true)},
    {"rg", lettres("ivnlcwxFHhqsoIaSuU", "egtTABCm", liste_r, false, true)},
    {"du", lettres("shackx", "d", {}, false, true)},
    {"tr", lettres("cCdsu", "", {}, false, false)},
    {"cat", lettres("nbsvet", "", {}, false, true)},
    {"pwd", lettres("LP", "", {}, false, false)},
    {"cut", lettres("sn", "bcdf", liste_c, false, false)},
    {"npm", lettres("s", "", longs_npm, false, false)},
    {"pnpm", lettres("s", "", longs_npm, false, false)},
    {"yarn", lettres("s", "", longs_npm, false, false)},
    {"head", lettres("", "nc", {}, true, true)},
    {"tail", lettres("", "nc", {}, true, true)},
    {"grep", lettres("ivnrlLcwxEFHhqsoIaZ", "eABCm", liste_g, false, true)},
    {"file", lettres("biLh", "", {}, false, false)},
    {"stat", lettres("Lnqrsx", "ft", {}, false, true)},
    {"tree", lettres("adfCF", "LI", longs_tree, false, false)},
    {"sort", lettres("bdfginruVzcCMs", "kt", liste_s, false, true)},
    {"uniq", lettres("cdui", "fs", {}, false, false)},
    {"diff", lettres("uqwbBiNyctpasl", "U", liste_d, false, true)},
    {"date", lettres("uRj", "r", {}, false, false)},
    {"which", lettres("as", "", {}, false, false)},
    {"mkdir", lettres("pv", "", {}, false, true)},
    {"touch", lettres("c", "", {}, false, true)},
    {"swift", lettres("v", "c", liste_w, false, false)},
    {"cargo", lettres("qv", "pDW", liste_k, false, false)},
    {"pytest", lettres("vqxs", "km", liste_p, false, true)},
    {"basename", lettres("a", "s", {}, false, false)},
    {"dirname", lettres("", "", {}, false, false)},
    {"find", noms_a_un_tiret(liste_f)},
    {"go", noms_a_un_tiret(liste_o)},
    {"xcodebuild", noms_a_un_tiret(liste_x)},
    // "echo", "true", "false" and "cd" have no entry: mode `aucune`.
};

const EntreeDOptions options_des_sous_commandes_git[] = {
    {"log", lettres("pz", "n", liste_l, true, true)},
    {"show", lettres("pz", "n", liste_l, true, true)},
    {"diff", lettres("pwbRz", "U", liste_t, false, true)},
    {"status", lettres("sbuz", "", longs_status, false, true)},
    {"add", lettres("Auvn", "", longs_add, false, true)},
    {"commit", lettres("aqv", "m", longs_commit, false, true)},
    {"branch", lettres("arv", "", longs_branch, false, false)},
    {"rev-parse", lettres("", "", longs_rev_parse, false, false)},
    {"ls-files", lettres("modcsz", "", longs_ls_files, false, true)},
    {"blame", lettres("wsel", "L", {}, false, true)},
    {"stash", lettres("puk", "m", longs_stash, false, false)},
};

constexpr std::array premieres_parties_sensibles{
    ".aws"sv,     ".ssh"sv,     ".kube"sv,   ".zshrc"sv,    ".netrc"sv,    ".gnupg"sv,       ".local"sv,
    ".zshenv"sv,  ".zlogin"sv,  ".bashrc"sv, ".config"sv,   "library"sv,   ".docker"sv,      "appdata"sv,
    ".profile"sv, ".zprofile"sv, ".bash_login"sv, ".bash_profile"sv, ".git-credentials"sv};
constexpr std::array dossiers_qui_lancent{".git"sv,    ".idea"sv,    ".husky"sv,   ".cargo"sv,        ".claude"sv,
                                          ".vscode"sv, ".bundle"sv,  ".swiftpm"sv, ".devcontainer"sv};
constexpr std::array fichiers_qui_lancent{
    ".envrc"sv,        "makefile"sv,        "gnumakefile"sv,     "package.json"sv,  ".npmrc"sv,
    ".yarnrc"sv,       ".yarnrc.yml"sv,     "package.swift"sv,   "cargo.toml"sv,    "build.rs"sv,
    "setup.py"sv,      "pyproject.toml"sv,  ".pre-commit-config.yaml"sv, ".gitattributes"sv, ".gitmodules"sv,
    ".gitconfig"sv,    ".lldbinit"sv,       ".mcp.json"sv,       "conftest.py"sv,   "pytest.ini"sv,
    "setup.cfg"sv,     "tox.ini"sv,         "gemfile"sv,         "claude.md"sv,     "agents.md"sv,
    ".python-version"sv, ".swift-version"sv, ".xcode-version"sv, ".tool-versions"sv};

}  // namespace

std::span<const RegleDeRisque> regles_de_risque_shell() { return regles; }

std::optional<std::string_view> chercher_regle_de_risque(std::string_view ligne, std::string_view maison) {
  const std::vector<ExpressionReguliere>& expressions = expressions_des_regles();
  const bool avec_maison = !maison.empty() && maison.find_first_not_of('/') != std::string_view::npos;
  for (std::size_t i = 0; i < regles.size(); ++i) {
    if (expressions[i].trouve(ligne)) return regles[i].libelle;
    if (avec_maison && ((i == regle_fichiers_surs && nomme_sous_la_maison(ligne, maison, fichiers_surs, false)) ||
                        (i == regle_fichiers_de_reglages &&
                         nomme_sous_la_maison(ligne, maison, fichiers_de_reglages, true)))) {
      return regles[i].libelle;
    }
  }
  return std::nullopt;
}

bool est_commande_sure(std::string_view commande) { return contient(commandes_sures, commande); }

std::optional<std::span<const std::string_view>> sous_commandes_sures(std::string_view commande) {
  if (commande == "go") return sous_commandes_go;
  if (commande == "npm" || commande == "pnpm" || commande == "yarn") return sous_commandes_npm;
  if (commande == "cargo") return sous_commandes_cargo;
  if (commande == "swift") return sous_commandes_swift;
  if (commande == "git") return sous_commandes_git;
  return std::nullopt;
}

std::span<const std::string_view> options_a_risque(std::string_view commande) {
  if (commande == "rg") return risque_rg;
  if (commande == "git") return risque_git;
  if (commande == "find") return risque_find;
  if (commande == "tree") return risque_tree;
  if (commande == "file") return risque_file;
  if (commande == "xcodebuild") return risque_xcodebuild;
  return {};
}

std::span<const std::string_view> options_de_liens(std::string_view commande) {
  if (commande == "ls" || commande == "du") return liens_ls;
  if (commande == "rg") return liens_rg;
  if (commande == "grep") return liens_grep;
  if (commande == "find") return liens_find;
  if (commande == "tree") return liens_tree;
  if (commande == "diff") return liens_diff;
  return {};
}

std::span<const std::string_view> options_a_motif(std::string_view commande) {
  if (commande == "rg") return motifs_rg;
  if (commande == "grep") return motifs_grep;
  if (commande == "find") return motifs_find;
  if (commande == "tree") return motifs_tree;
  return {};
}

SpecOptions options_de_commande(std::string_view commande) {
  for (const EntreeDOptions& e : options_des_commandes) {
    if (e.commande == commande) return e.options;
  }
  return {};
}

SpecOptions options_de_git(std::string_view sous_commande) {
  for (const EntreeDOptions& e : options_des_sous_commandes_git) {
    if (e.commande == sous_commande) return e.options;
  }
  return {};
}

std::string_view nom_d_option(std::string_view mot) {
  const std::vector<std::string_view> pieces = couper_au_premier(mot, '=');
  if (pieces.empty()) return mot;
  return pieces.front();
}

bool modifie_des_fichiers(std::span<const std::string> mots) {
  if (mots.empty()) return false;
  const std::string_view w0 = mots[0];
  const std::string_view w1 = mot(mots, 1);
  if (w0 == "git" && w1 == "stash") return true;
  if (w0 == "mkdir" || w0 == "touch") return true;
  const std::span<const std::string_view> risques = options_a_risque(w0);
  if (!risques.empty()) {
    for (std::size_t i = 1; i < mots.size(); ++i) {
      if (contient(risques, nom_d_option(mots[i]))) return true;
    }
  }
  if (w0 == "sort") {
    for (const std::string& m : mots) {
      if (commence_par(m, "-") && !commence_par(m, "--") && m.find('o') != std::string::npos) return true;
      if (commence_par(m, "--output")) return true;
    }
  }
  if (w0 == "uniq") {
    std::size_t operandes = 0;
    for (std::size_t i = 1; i < mots.size(); ++i) {
      if (mots[i].empty() || !commence_par(mots[i], "-")) ++operandes;
    }
    if (operandes >= 2) return true;
  }
  if (est_commande_sure(w0)) return false;
  if (w0 == "python" || w0 == "python3") return !(mots.size() >= 3 && w1 == "-m" && mots[2] == "pytest");
  if (w0 == "xcodebuild") return false;
  if (auto liste = sous_commandes_sures(w0)) return !contient(*liste, w1);
  return true;
}

bool fichier_qui_lance_des_commandes(std::string_view chemin) {
  const std::string minuscules = en_minuscules(chemin);
  std::vector<std::string_view> parties;
  std::string_view reste = minuscules;
  while (!reste.empty()) {
    const std::size_t barre = reste.find('/');
    const std::string_view partie = reste.substr(0, barre);
    if (!partie.empty()) parties.push_back(partie);
    if (barre == std::string_view::npos) break;
    reste.remove_prefix(barre + 1);
  }
  if (parties.empty()) return false;
  if (contient(premieres_parties_sensibles, parties.front())) return true;
  for (const std::string_view partie : parties) {
    if (contient(dossiers_qui_lancent, partie) || partie.ends_with(".xcodeproj") ||
        partie.ends_with(".xcworkspace")) {
      return true;
    }
  }
  if (parties.front() == ".github" && parties.size() >= 2 &&
      (parties[1] == "workflows" || parties[1] == "actions")) {
    return true;
  }
  return contient(fichiers_qui_lancent, parties.back());
}

bool est_compilation_ou_essai(std::span<const std::string> mots) {
  if (mots.empty()) return false;
  const std::string_view w0 = mots[0];
  const std::string_view w1 = mot(mots, 1);
  if (w0 == "go") return w1 == "test" || w1 == "build";
  if (w0 == "npm" || w0 == "pnpm" || w0 == "yarn") return w1 == "run" || w1 == "test";
  if (w0 == "git") return w1 == "commit";
  if (w0 == "swift") return w1 == "build" || w1 == "test";
  if (w0 == "cargo") return w1 == "test" || w1 == "build" || w1 == "check" || w1 == "clippy";
  if (w0 == "pytest") return true;
  if (w0 == "python" || w0 == "python3") return w1 == "-m";
  return w0 == "xcodebuild";
}

bool efface_la_remise(std::span<const std::string> mots) {
  for (std::size_t i = 2; i < mots.size(); ++i) {
    if (mots[i] == "pop" || mots[i] == "clear" || mots[i] == "drop") return true;
  }
  return false;
}

}  // namespace orvath::coeur::claude_code
