#include "kit/icones.hpp"

#include <vector>

#include "cadriciel/cadre/elements/illustration.hpp"

namespace orvath::kit {

std::span<const PIconeEmbarquee> icones_du_kit() {
  static const std::vector<PIconeEmbarquee> table = [] {
    std::vector<PIconeEmbarquee> t;
    for (const auto& f : embarques::icones_du_kit()) t.push_back({f.nom.substr(0, f.nom.size() - 4), f.octets});
    return t;
  }();
  return table;
}

std::unique_ptr<cadriciel::cadre::Canevas> icon(std::string_view nom, Hsla couleur, float taille) {
  auto c = cadriciel::cadre::svg("icons/" + std::string(nom) + ".svg", couleur.en_rgb());
  c->style([taille](cadriciel::cadre::Style& s) {
    s.largeur = cadriciel::cadre::Dimension::px(taille);
    s.hauteur = cadriciel::cadre::Dimension::px(taille);
    s.retrecissement = 0;
  });
  return c;
}

}  // namespace orvath::kit
