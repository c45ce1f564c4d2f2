#include "cadriciel/plateforme/frappe.hpp"
#include "donnees/utf8.hpp"

#include <array>

#include <fmt/format.h>

namespace orvath::cadriciel::plateforme {

namespace {

constexpr std::array<std::string_view, 22> touches_nommees = {
    "left",   "right",    "up",       "down",   "home",     "end",
    "pageup", "pagedown", "backspace", "delete", "enter",   "escape",
    "tab",    "space",    "insert",    "menu",   "capslock", "printscreen",
    "pause",  "scrolllock", "numlock", "contextmenu"};

// Length of the first UTF-8 sequence of `s`, or 0 when it is malformed.
std::size_t longueur_utf8(std::string_view s) { return s.empty() ? 0 : donnees::longueur_utf8_valide(s, 0); }

bool est_touche_de_fonction(std::string_view nom) {
  if (nom.size() < 2 || nom.size() > 3 || nom[0] != 'f') return false;
  int n = 0;
  for (char c : nom.substr(1)) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= 24 && nom[1] != '0';
}

}  // namespace

bool est_touche_nommee(std::string_view nom) {
  for (auto t : touches_nommees)
    if (t == nom) return true;
  return est_touche_de_fonction(nom);
}

std::string Frappe::texte() const {
  std::string s;
  if (modificateurs.ctrl) s += "ctrl-";
  if (modificateurs.alt) s += "alt-";
  if (modificateurs.maj) s += "shift-";
  if (modificateurs.logo) s += "super-";
  if (modificateurs.fonction) s += "fn-";
  s += touche;
  return s;
}

std::expected<Frappe, Erreur> Frappe::analyser(std::string_view texte) {
  Frappe f;
  std::string_view reste = texte;
  for (;;) {
    const auto tiret = reste.find('-');
    // A dash in first place is the key itself ("-" or "ctrl--").
    if (tiret == std::string_view::npos || tiret == 0 || tiret + 1 >= reste.size()) break;
    const auto mot = reste.substr(0, tiret);
    bool* drapeau = nullptr;
    if (mot == "ctrl" || mot == "control") drapeau = &f.modificateurs.ctrl;
    else if (mot == "alt") drapeau = &f.modificateurs.alt;
    else if (mot == "shift") drapeau = &f.modificateurs.maj;
    else if (mot == "super" || mot == "cmd" || mot == "win") drapeau = &f.modificateurs.logo;
    else if (mot == "fn") drapeau = &f.modificateurs.fonction;
    else
      return std::unexpected(Erreur{fmt::format("modificateur inconnu « {} » dans « {} »", mot, texte)});
    if (*drapeau)
      return std::unexpected(Erreur{fmt::format("modificateur répété « {} » dans « {} »", mot, texte)});
    *drapeau = true;
    reste.remove_prefix(tiret + 1);
  }
  if (reste.empty())
    return std::unexpected(Erreur{fmt::format("frappe sans touche : « {} »", texte)});
  const bool un_caractere = longueur_utf8(reste) == reste.size();
  if (!un_caractere && !est_touche_nommee(reste))
    return std::unexpected(Erreur{fmt::format("touche inconnue « {} » dans « {} »", reste, texte)});
  if (un_caractere && reste.size() == 1 && reste[0] >= 'A' && reste[0] <= 'Z')
    return std::unexpected(
        Erreur{fmt::format("touche en majuscule « {} » dans « {} » : écrire shift- et la minuscule", reste, texte)});
  f.touche = std::string(reste);
  return f;
}

}  // namespace orvath::cadriciel::plateforme
