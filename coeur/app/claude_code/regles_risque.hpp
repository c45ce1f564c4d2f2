#pragma once

// The fixed knowledge with which the supervision judges a shell command
// line: the regular-expression rules tried first on the whole line, the
// commands accepted as safe with their subcommands and the options each
// allows, the options that make a command risky, follow symbolic
// links or take patterns, and the tests that tell whether a command writes
// files, builds or tests the project, or whether a project file runs
// commands. Comparisons are exact and case-sensitive unless stated.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orvath::coeur::claude_code {

// A rule: an expression searched anywhere in the line, and the label it
// gives. Every rule's label is dangerous.
struct RegleDeRisque {
  std::string_view source;
  std::string_view libelle;
};

// The rules in their order; the first one that matches wins.
std::span<const RegleDeRisque> regles_de_risque_shell();

// The label of the first rule that matches the line, or nothing. Besides
// "~", "$HOME", "/Users/…" and "/home/…", the sensitive files of the user
// are recognised under `maison`, the home folder in use (ignored when empty
// or "/"). Compiled expressions are built once and shared.
std::optional<std::string_view> chercher_regle_de_risque(std::string_view ligne, std::string_view maison);

// The commands run by their first word alone ("ls", "cat", …).
bool est_commande_sure(std::string_view commande);

// The accepted second words of a command, or nothing for a command without
// a list.
std::optional<std::span<const std::string_view>> sous_commandes_sures(std::string_view commande);

// The options that make the command risky (empty for most commands).
std::span<const std::string_view> options_a_risque(std::string_view commande);

// The options that make the command follow symbolic links.
std::span<const std::string_view> options_de_liens(std::string_view commande);

// The options whose value is a pattern rather than a path.
std::span<const std::string_view> options_a_motif(std::string_view commande);

enum class ModeOptions { lettres, noms_a_un_tiret, aucune };

// What the options of an accepted command may be.
struct SpecOptions {
  // Letters accepted alone in a group after one "-".
  std::string_view lettres_simples;
  // Letters that take a value: the rest of the group, or the next word.
  std::string_view lettres_a_valeur;
  // Accepted whole names ("--name", or "-name" in `noms_a_un_tiret` mode).
  std::span<const std::string_view> noms_longs;
  // A group made only of decimal digits ("-5") is accepted.
  bool nombres = false;
  // "--" ends the options; the words after it are operands.
  bool double_tiret = false;
  ModeOptions mode = ModeOptions::aucune;
};

// The options allowed to an accepted command other than "git" (for
// "pytest" also under "python -m pytest"); mode `aucune` for "echo",
// "true", "false", "cd" and any command without an entry.
SpecOptions options_de_commande(std::string_view commande);

// The options allowed to a git subcommand; mode `aucune` for a
// subcommand without an entry.
SpecOptions options_de_git(std::string_view sous_commande);

// The name part of an option word: the text before the first "=" that
// follows at least one character, "=" at the very start skipped. "--glob=x"
// gives "--glob"; "=a=b" gives "a"; a word without such "=" whole.
std::string_view nom_d_option(std::string_view mot);

// The simple command (its words) may write files.
bool modifie_des_fichiers(std::span<const std::string> mots);

// A path inside the project, written relative to it, names a file that
// runs commands (settings, hooks, build files), case folded.
bool fichier_qui_lance_des_commandes(std::string_view chemin);

// The simple command builds or tests the project, running its code.
bool est_compilation_ou_essai(std::span<const std::string> mots);

// "git stash" with "pop", "clear" or "drop" from the third word on.
bool efface_la_remise(std::span<const std::string> mots);

}  // namespace orvath::coeur::claude_code
