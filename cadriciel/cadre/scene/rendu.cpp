#include "cadriciel/cadre/scene/rendu.hpp"

#include <string>

namespace orvath::cadriciel::cadre {

std::vector<ArretDeCurseur> SystemeDeTexte::arrets_de_curseur(std::string_view texte, const StyleDeTexte& style) {
  // The width of a start with its trailing spaces: a bar after it keeps
  // them from being left out, and its own width is taken off.
  const float barre = largeur("|", style);
  std::vector<ArretDeCurseur> arrets;
  for (std::size_t i = 0; i <= texte.size(); ++i) {
    if (i < texte.size() && (static_cast<unsigned char>(texte[i]) & 0xC0) == 0x80) continue;
    const float x = i == 0 ? 0.0f : largeur(std::string(texte.substr(0, i)) + "|", style) - barre;
    arrets.push_back({i, x});
  }
  return arrets;
}

std::vector<std::size_t> SystemeDeTexte::coupures_possibles(std::string_view texte) {
  std::vector<std::size_t> r;
  for (std::size_t i = 0; i < texte.size(); ++i)
    if (texte[i] == ' ' && (i + 1 == texte.size() || texte[i + 1] != ' ')) r.push_back(i + 1);
  if (r.empty() || r.back() != texte.size()) r.push_back(texte.size());
  return r;
}

}  // namespace orvath::cadriciel::cadre
