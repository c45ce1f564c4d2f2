#pragma once
// Starting the program at login: one desktop entry in the user's autostart
// folder (".config/autostart" of the home folder), launching the program
// with "--session" so that it stays in the background. A copy that runs on
// a data folder named with "--donnees" registers under its own name,
// "Orvath-essai-zori", passes that folder on, and never looks at the older
// entry "orvath.desktop" that earlier versions wrote: that older entry
// counts as a sign that start at login is on, and goes whenever the setting
// changes.
//
//   auto fait = definir_ouverture_a_la_session(true);   // or false
//   bool actif = ouverture_a_la_session_active();
//
// The entry's text: "[Desktop Entry]", "Type=Application", "Version=1.0",
// "Name=" and the name, "Comment=" and the name with " startup script",
// "Exec=" and the program with its arguments, "StartupNotify=false",
// "Terminal=false", joined by line feeds with none after the last. The Exec
// line quotes and escapes each argument by the rules of desktop files' Exec
// key (a path with a space or a "%" stays one argument).
//
// Runs on the caller's thread and blocks it for the file work.

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvath::bureau {

// What the registration reads from the process; tests give their own.
struct EnvironnementDOuverture {
  // The home folder where the entry goes; nothing when it cannot be found.
  std::function<std::optional<std::filesystem::path>()> maison;
  // The variable HOME, where the older entry is looked for.
  std::function<std::optional<std::string>()> variable_home;
  // The running program's path, or the system's error text.
  std::function<std::expected<std::filesystem::path, std::string>()> programme;
  // The data folder named with "--donnees", if any.
  std::function<std::optional<std::filesystem::path>()> donnees_imposees;
};

// HOME (else the password database's home folder), HOME alone,
// /proc/self/exe, and the data folder recorded by the program's start.
EnvironnementDOuverture environnement_d_ouverture();

// The launcher: the entry's name, the program's path as text and the
// arguments.
struct ReglageDOuverture {
  std::string nom;
  std::string programme;
  std::vector<std::string> arguments;
};

// "Orvath" with "--session"; with a data folder named on the command line,
// "Orvath-essai-zori" with "--session", "--donnees" and that folder. The
// system's error text when the program's own path cannot be found.
std::expected<ReglageDOuverture, std::string> reglage_d_ouverture(const EnvironnementDOuverture& env);

// "orvath.desktop" in the autostart folder of HOME; nothing without HOME or
// with a data folder named on the command line.
std::optional<std::filesystem::path> ancienne_entree_d_ouverture(const EnvironnementDOuverture& env);

// The Exec value of a program and its arguments (quoted, "%" doubled,
// backslashes and control characters escaped for a string value).
std::string ligne_exec(const std::string& programme, const std::vector<std::string>& arguments);

// The entry's whole text.
std::string texte_de_l_entree(const ReglageDOuverture& reglage);

// Writes (replacing) or removes the entry; then removes the older entry
// when it exists (a failure to remove it is the result; the new state
// stands). Errors: the program's path, "le dossier personnel est
// introuvable", or the system's error text.
std::expected<void, std::string> definir_ouverture_a_la_session(bool active,
                                                                const EnvironnementDOuverture& env = environnement_d_ouverture());

// True when the older entry exists, else when the entry exists; any error
// reads as false.
bool ouverture_a_la_session_active(const EnvironnementDOuverture& env = environnement_d_ouverture());

}  // namespace orvath::bureau
