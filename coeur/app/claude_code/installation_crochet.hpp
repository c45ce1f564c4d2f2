#pragma once

// The link between the agent and the hook program, in the agent's user
// settings "~/.claude/settings.json": its "hooks" object names the command
// the agent runs for each hook event. This file adds the program's entries,
// removes them, tells the state of the link, and rebuilds the link at start
// when the hook program it names has moved.
//
// The user's file is edited with care. A file that is not JSON (or not
// UTF-8), or whose "hooks" has an unexpected shape, is refused and left
// untouched. Every other setting and every hook entry that is not the
// program's own is kept (the rewritten file lists keys in sorted order and
// is indented). Before a change, a dated copy of the file is left beside it
// with the file's mode; only the newest few copies are kept. The file is
// replaced atomically (temporary file of the same folder, flushed, renamed),
// keeping its mode. When "~/.claude/settings.json" is a symbolic link, its
// target is edited and the link stays.
//
// Every operation reads the file afresh and blocks on the file system.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "donnees/foundation_json/valeur.hpp"

namespace orvath::coeur::claude_code {

// The hook events and the time-out written for each, in seconds, in order.
struct EvenementDuCrochet {
  std::string_view nom;
  std::uint64_t delai;
};
inline constexpr EvenementDuCrochet evenements_du_crochet[] = {
    {"SessionStart", 5}, {"UserPromptSubmit", 5}, {"PreToolUse", 5},         {"PostToolUse", 5}, {"PostToolUseFailure", 5},
    {"Stop", 5},         {"Notification", 5},    {"PermissionRequest", 70}, {"SessionEnd", 5}};

// The hook program's name, and the names of its earlier builds whose
// entries are the program's own too.
inline constexpr std::string_view nom_du_programme_crochet = "orvath-hook";
inline constexpr std::string_view noms_du_programme_crochet[] = {"orvath-hook", "zerval-hook", "veyla-hook",
                                                                 "drunel-hook"};

// How many dated copies of the settings file are kept.
inline constexpr std::size_t copies_gardees = 5;

// Why the file is left untouched.
struct ErreurReglagesClaude {
  enum class Genre : std::uint8_t { Forme, Invalide, PasUnObjet };
  Genre genre = Genre::Invalide;
  std::string cle;  // for `Forme`: "hooks" or "hooks.{event}"

  std::string texte() const;
  friend bool operator==(const ErreurReglagesClaude&, const ErreurReglagesClaude&) = default;
};

struct EtatDuLien {
  enum class Genre : std::uint8_t { NonRelie, Relie, AutreCopie, Perime };
  Genre genre = Genre::NonRelie;
  std::string autre;  // for `AutreCopie`: the other copy's command
  friend bool operator==(const EtatDuLien&, const EtatDuLien&) = default;
};

// "nonRelie", "relie", "autreCopie", "perime".
std::string_view texte_de_l_etat(EtatDuLien::Genre genre);

// The path unchanged when made only of ASCII letters, digits, "-", ".",
// "/" and "_"; otherwise between single quotes, each inner single quote
// written '\''.
std::string citer_pour_le_shell(std::string_view chemin);

// The command text, trimmed of blanks and quotes, ends with "/" and one of
// the hook program's names.
bool est_notre_crochet(std::string_view commande);

// The file edited: the real path of "{maison}/.claude/settings.json" when it
// exists, else the real path of its folder joined with the file name, else
// the path itself; then normalised lexically.
std::string chemin_des_reglages_claude(std::string_view maison);

// The content as a JSON object, checked: nothing, or blank text, gives an
// empty object.
std::expected<donnees::Valeur, ErreurReglagesClaude> lire_reglages_claude(
    std::optional<std::span<const std::uint8_t>> contenu);

// The "hooks" object without the program's own entries.
donnees::Valeur nettoyer_crochets(donnees::Valeur crochets);

// The settings text with the program's entries for every event (replacing
// former ones), from the current content or, without one, from nothing.
std::expected<std::string, ErreurReglagesClaude> composer_reglages_avec_crochets(
    std::optional<std::span<const std::uint8_t>> contenu, std::string_view commande);

// The current time, seconds since 1970-01-01T00:00:00 UTC.
using HorlogeMurale = std::function<double()>;

// Links the hook program at `programme` into the settings of `maison`. The
// backup's name takes the current time shifted by `decalage` seconds. Gives
// the backup's file name, nothing when there was no file, or an error text.
std::expected<std::optional<std::string>, std::string> installer_crochets(std::string_view maison,
                                                                          std::string_view programme,
                                                                          std::int64_t decalage,
                                                                          const HorlogeMurale& horloge);

// Removes the program's entries (and "hooks" when nothing remains in it).
std::expected<std::optional<std::string>, std::string> retirer_crochets(std::string_view maison,
                                                                        std::int64_t decalage,
                                                                        const HorlogeMurale& horloge);

// The state of the link for the hook program at `programme`.
EtatDuLien etat_des_crochets(std::string_view maison, std::string_view programme);

// The answer of "claude.lien": "etat", "autre" (another copy only),
// "commande", "evenements", "fichier".
donnees::Valeur ecrire_etat_du_lien(const EtatDuLien& etat, std::string_view commande);

// At start: when the link names another copy whose program no longer
// exists while `programme` does, links again (backup named in UTC). The
// outcome is not reported.
void relier_au_demarrage(std::string_view maison, std::string_view programme, const HorlogeMurale& horloge);

// The hook program that goes with the desktop program
// `programme_du_bureau`: "orvath-hook" in the same folder (the installed
// layout), else, when that file is missing and the desktop program runs
// from a build folder, "orvath-hook" in the build's "hook" folder beside
// its own; the first when neither exists.
std::string chemin_du_programme_crochet(std::string_view programme_du_bureau);

// The path of the running program, from the system; empty when it cannot
// be read.
std::string chemin_du_programme_courant();

}  // namespace orvath::coeur::claude_code
