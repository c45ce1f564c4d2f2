#pragma once

// A scroll handle: the scroll position of a box whose content overflows
// (`Style::debordement = defilement`), kept by its owner across frames
// rather than in the element state, so that code outside the frame can
// read it, move it and ask for a child to be brought into view.
//
//   auto poignee = std::make_shared<PoigneeDeDefilement>();
//   liste->style([](Style& s) { s.debordement = Debordement::defilement; }).defilement(poignee);
//   poignee->montrer(12);   // at the next frame, child 12 lies inside the box
//
// The box writes the range and the children's places at each frame;
// offsets are pixels from the content's start (0 at the top), clamped to
// the range at each frame. GUI thread only.

#include <cstddef>
#include <optional>
#include <vector>

#include "cadriciel/cadre/scene/bornes.hpp"

namespace orvath::cadriciel::cadre {

struct PoigneeDeDefilement {
  float x = 0;
  float y = 0;
  // From the last frame: how far it can scroll, the box's bounds and its
  // children's bounds as laid out before scrolling (window coordinates).
  float max_x = 0;
  float max_y = 0;
  Bornes bornes;
  std::vector<Bornes> enfants;
  // A child to bring into view at the next frame.
  std::optional<std::size_t> a_montrer;

  void montrer(std::size_t enfant) { a_montrer = enfant; }
  void defiler_a(float nx, float ny) {
    x = nx;
    y = ny;
  }
};

// The vertical offset that brings [haut, bas) (content coordinates) into
// a view of that height at `y`, with the paddings kept clear: unchanged
// when it lies inside; the top of the view on it when above (or taller
// than the view); the bottom on it when below.
float decalage_pour_montrer(float y, float hauteur_de_vue, float haut, float bas, float marge_haut = 0,
                            float marge_bas = 0);

}  // namespace orvath::cadriciel::cadre
