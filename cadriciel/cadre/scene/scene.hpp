#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cadriciel/cadre/mise_en_page/style_de_mise_en_page.hpp"
#include "cadriciel/cadre/scene/bornes.hpp"
#include "cadriciel/cadre/scene/couleur.hpp"
#include "cadriciel/cadre/scene/image.hpp"
#include "cadriciel/cadre/scene/style_de_texte.hpp"

namespace orvath::cadriciel::cadre {

struct Coins {
  float haut_gauche = 0;
  float haut_droite = 0;
  float bas_droite = 0;
  float bas_gauche = 0;
  friend bool operator==(const Coins&, const Coins&) = default;
};

// A linear gradient between two stops, as CSS draws one: the angle in
// degrees (0 runs from bottom to top, 90 from left to right, 180 from top
// to bottom), each stop a colour at a fraction of the gradient line, the
// colours mixed in sRGB or in Oklab.
struct Degrade {
  enum class Espace : std::uint8_t { srgb, oklab };
  struct Arret {
    Couleur couleur;
    float position = 0;
    friend bool operator==(const Arret&, const Arret&) = default;
  };
  float angle = 180;
  Arret arrets[2];
  Espace espace = Espace::srgb;
  friend bool operator==(const Degrade&, const Degrade&) = default;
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
  // When present, fills the box in place of `fond`.
  std::optional<Degrade> degrade;
  friend bool operator==(const Quadrilatere&, const Quadrilatere&) = default;
};

// A blurred shadow of a rounded box: `bornes` is the shadow's box, already
// moved by its offset and grown by its spread (shrunk, for an inset one).
// An inset shadow is drawn inside the element's box (`bornes_element`,
// `rayons_element`) where the shadow's box does not cover it.
struct Ombre {
  Bornes bornes;
  Bornes masque;
  Couleur couleur;
  Coins rayons;
  float flou = 0;
  bool interieure = false;
  Bornes bornes_element;
  Coins rayons_element;
  friend bool operator==(const Ombre&, const Ombre&) = default;
};

struct Point2 {
  float x = 0;
  float y = 0;
  friend bool operator==(const Point2&, const Point2&) = default;
};

// A filled shape: closed outlines (the non-zero winding rule decides what
// is inside), filled with a colour or a gradient spread over `bornes`, the
// outlines' own bounds. Strokes reach the scene already outlined
// (elements/chemin.hpp).
struct Trace {
  std::vector<std::vector<Point2>> contours;
  Bornes bornes;
  Bornes masque;
  Couleur couleur;
  std::optional<Degrade> degrade;
  friend bool operator==(const Trace&, const Trace&) = default;
};

// A picture stretched over `bornes`, its rounded corners cut by `rayons`
// (measured on `bornes`, or on `decoupe` when given: then only the part of
// the picture inside that rounded box shows). An alpha-only picture is
// drawn in `couleur`.
struct Image {
  Bornes bornes;
  Bornes masque;
  Coins rayons;
  std::shared_ptr<const ImageDeRendu> image;
  std::optional<Bornes> decoupe;
  float opacite = 1;
  bool niveaux_de_gris = false;
  Couleur couleur = Couleur::rgb(0x000000);
  friend bool operator==(const Image&, const Image&) = default;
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

using Primitive = std::variant<Ombre, Quadrilatere, LigneDeTexte, Trace, Image>;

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
