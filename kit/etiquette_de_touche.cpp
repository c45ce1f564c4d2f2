#include "kit/etiquette_de_touche.hpp"

#include <unicode/ucasemap.h>

#include <memory>
#include <utility>
#include <vector>

namespace orvath::kit {

namespace {

struct FermeCasse {
  void operator()(UCaseMap* c) const { ucasemap_close(c); }
};

// Unicode upper or lower casing of UTF-8 text, locale-independent.
std::string casse(std::string_view texte, bool majuscules) {
  UErrorCode statut = U_ZERO_ERROR;
  std::unique_ptr<UCaseMap, FermeCasse> carte(ucasemap_open("", 0, &statut));
  if (U_FAILURE(statut)) return std::string(texte);
  std::string sortie(texte.size() * 3 + 4, '\0');
  auto appliquer = [&] {
    statut = U_ZERO_ERROR;
    const auto f = majuscules ? ucasemap_utf8ToUpper : ucasemap_utf8ToLower;
    return f(carte.get(), sortie.data(), static_cast<int32_t>(sortie.size()), texte.data(),
             static_cast<int32_t>(texte.size()), &statut);
  };
  int32_t n = appliquer();
  if (statut == U_BUFFER_OVERFLOW_ERROR) {
    sortie.resize(static_cast<std::size_t>(n));
    n = appliquer();
  }
  if (U_FAILURE(statut)) return std::string(texte);
  sortie.resize(static_cast<std::size_t>(n));
  return sortie;
}

}  // namespace

std::optional<PKeystroke> parse_keystroke(std::string_view texte) {
  std::vector<std::string_view> parties;
  std::size_t debut = 0;
  while (true) {
    const std::size_t tiret = texte.find('-', debut);
    parties.push_back(texte.substr(debut, tiret == std::string_view::npos ? std::string_view::npos : tiret - debut));
    if (tiret == std::string_view::npos) break;
    debut = tiret + 1;
  }
  PKeystroke k;
  for (std::size_t i = 0; i + 1 < parties.size(); ++i) {
    const std::string_view m = parties[i];
    if (m == "ctrl" || m == "control" || m == "secondary") k.control = true;
    else if (m == "alt" || m == "option") k.alt = true;
    else if (m == "shift") k.shift = true;
    else if (m == "cmd" || m == "win" || m == "super" || m == "platform") k.platform = true;
    else return std::nullopt;
  }
  if (parties.back().empty()) return std::nullopt;
  k.key = casse(parties.back(), false);
  return k;
}

std::string keystroke_label(std::string_view texte) {
  std::string s(texte);
  for (std::size_t p = 0; (p = s.find("secondary", p)) != std::string::npos; p += 4) s.replace(p, 9, "ctrl");
  const auto k = parse_keystroke(s);
  if (!k) return std::string(texte);
  static const std::pair<std::string_view, std::string_view> noms[] = {
      {"up", "↑"},         {"down", "↓"},       {"left", "←"},      {"right", "→"},
      {"home", "Début"},   {"end", "Fin"},      {"tab", "Tab"},     {"enter", "Entrée"},
      {"space", "Espace"}, {"escape", "Échap"}, {"delete", "Suppr"}, {"backspace", "Retour arrière"},
  };
  std::string touche;
  for (const auto& [cle, nom] : noms) {
    if (k->key == cle) touche = nom;
  }
  if (touche.empty()) touche = casse(k->key, true);
  std::string etiquette;
  auto ajouter = [&](std::string_view partie) {
    if (!etiquette.empty()) etiquette += " + ";
    etiquette += partie;
  };
  if (k->control) ajouter("Ctrl");
  if (k->alt) ajouter("Alt");
  if (k->shift) ajouter("Maj");
  if (k->platform) ajouter("Super");
  ajouter(touche);
  return etiquette;
}

}  // namespace orvath::kit
