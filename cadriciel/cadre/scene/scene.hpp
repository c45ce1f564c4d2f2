#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "cadriciel/cadre/mise_en_page/style_de_mise_en_page.hpp"
#include "cadriciel/cadre/scene/bornes.hpp"
#include "cadriciel/cadre/scene/couleur.hpp"
#include "cadriciel/cadre/scene/style_de_texte.hpp"

namespace orvath::cadriciel::cadre {

struct Coins {
  float haut_gauche = 0;
  float haut_droite = 0;
  float bas_droite = 0;
  float bas_gauche = 0;
  friend bool operator==(const Coins&, const Coins&) = default;
};

// Every primitive carries the mask its content is clipped to (the
// intersection of the clipping boxes around it).
struct Quadrilatere {
  Bornes bornes;
  Bornes masque;
  Couleur fond;
  Couleur couleur_de_bordure;
  Cotes<float> bordures;
  Coins rayons;
  friend bool operator==(const Quadrilatere&, const Quadrilatere&) = default;
};

// A blurred shadow of a rounded box: `bornes` is the shadow's box, already
// moved by its offset and grown by its spread.
struct Ombre {
  Bornes bornes;
  Bornes masque;
  Couleur couleur;
  Coins rayons;
  float flou = 0;
  friend bool operator==(const Ombre&, const Ombre&) = default;
};

// One laid-out line of text: the renderer's text system shapes it with the
// style and draws it with the top left of its line box at (x, y).
struct LigneDeTexte {
  float x = 0;
  float y = 0;
  Bornes masque;
  std::string texte;
  StyleDeTexte style;
  friend bool operator==(const LigneDeTexte&, const LigneDeTexte&) = default;
};

using Primitive = std::variant<Ombre, Quadrilatere, LigneDeTexte>;

// What a frame's painting produced: primitives in painting order (later
// ones drawn over earlier ones), for the renderer.
class Scene {
 public:
  void ajouter(Primitive p) { primitives_.push_back(std::move(p)); }
  void vider() { primitives_.clear(); }
  const std::vector<Primitive>& primitives() const { return primitives_; }

 private:
  std::vector<Primitive> primitives_;
};

}  // namespace orvath::cadriciel::cadre
