#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "cadriciel/cadre/scene/rendu.hpp"

namespace orvath::cadriciel::cadre::essai {

// A fixed-pitch text system for tests: each byte is half the font size
// wide; lines break at spaces (the space stays at the end of its line,
// unmeasured) and at '\n'; a caret stops at each character.
class SystemeDeTexteDEssai final : public SystemeDeTexte {
 public:
  std::vector<Coupure> couper(std::string_view texte, const StyleDeTexte& style,
                              std::optional<float> largeur_max) override {
    const float pas = style.taille / 2;
    std::vector<Coupure> lignes;
    std::size_t debut = 0;
    while (true) {
      std::size_t fin = debut, coupure = std::string_view::npos;
      while (fin < texte.size() && texte[fin] != '\n') {
        if (largeur_max && static_cast<float>(fin + 1 - debut) * pas > *largeur_max && texte[fin] != ' ' &&
            coupure != std::string_view::npos)
          break;
        if (texte[fin] == ' ') coupure = fin + 1;
        ++fin;
      }
      if (fin < texte.size() && texte[fin] != '\n') fin = coupure;
      std::size_t visible = fin;
      while (visible > debut && texte[visible - 1] == ' ') --visible;
      lignes.push_back({debut, fin, static_cast<float>(visible - debut) * pas});
      if (fin >= texte.size()) break;
      debut = texte[fin] == '\n' ? fin + 1 : fin;
      if (debut >= texte.size() && texte[fin] != '\n') break;
    }
    return lignes;
  }
  // A stop at each character, every byte counted.
  std::vector<ArretDeCurseur> arrets_de_curseur(std::string_view texte, const StyleDeTexte& style) override {
    std::vector<ArretDeCurseur> r;
    for (std::size_t i = 0; i <= texte.size(); ++i)
      if (i == texte.size() || (static_cast<unsigned char>(texte[i]) & 0xC0) != 0x80)
        r.push_back({i, static_cast<float>(i) * style.taille / 2});
    return r;
  }
};

}  // namespace orvath::cadriciel::cadre::essai
