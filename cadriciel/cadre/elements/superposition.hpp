#pragma once

// Overlays: an element laid out on its own, over the whole window, and
// painted after everything else (menus, tooltips, spotlights), placed at
// an anchor and kept a margin inside the window.
//
//   // A menu under its button: its top left on the button's bottom left,
//   // 4 px lower, painted above the page (priority 1).
//   bouton->enfant(superposer(std::move(menu), {.coin_du_parent = Coin::bas_gauche, .decalage = {0, 4}}));
//
//   // A card whose bottom right sits on a point of the window.
//   page->enfant(superposer(std::move(carte), {.point = Point2{x, y}, .coin = Coin::bas_droite}, 2));
//
// Overlays of the same priority paint in the order they were met; a
// higher priority paints later (above). Their element state keeps the id
// path of the place they were declared; their key and accessibility nodes
// hang from the window's root.

#include <optional>

#include "cadriciel/cadre/elements/element.hpp"
#include "cadriciel/cadre/scene/scene.hpp"

namespace orvath::cadriciel::cadre {

enum class Coin : std::uint8_t { haut_gauche, haut_droite, bas_gauche, bas_droite };

struct Ancrage {
  // The anchor, in window coordinates; none: `coin_du_parent` of the box
  // the overlay is declared in.
  std::optional<Point2> point{};
  Coin coin_du_parent = Coin::bas_gauche;
  // The overlay's corner placed on the anchor.
  Coin coin = Coin::haut_gauche;
  Point2 decalage{};
  // The overlay stays this far inside the window (from the left and top
  // first when it is larger than the window).
  float marge = 8;
};

// Where an overlay of that size lands: on the anchor by the chosen corner,
// moved by the offset, then moved back inside the window by the margin.
Bornes placer_ancre(const Ancrage& ancrage, const Bornes& parent, float largeur, float hauteur,
                    float largeur_fenetre, float hauteur_fenetre);

// An element that takes no room where it is declared and hands its child
// to the window as an overlay of that priority.
ElementBoite superposer(ElementBoite enfant, Ancrage ancrage, int priorite = 1);

}  // namespace orvath::cadriciel::cadre
