#pragma once

// The long list: the framework's virtualised list (rows built by index for
// the viewport only) with the kit's overlay scrollbar on top. The thumb
// shows the viewport's share of the measured content (never under 32 px),
// follows the scroll position and can be dragged; while it is dragged the
// content height it uses stays the one of the drag's start, so rows
// measured meanwhile do not make it jump.
//
//   auto etat = std::make_shared<EtatDeListe>(messages.size());
//   PLongList l{"p-messages", "Messages", etat, rangee_de_message};
//   page->enfant(std::move(l).element());
//
// The caller keeps the list state across frames; the kit keeps only the
// scrollbar track's bounds under the list's id. GUI thread only.

#include <functional>
#include <memory>
#include <string>

#include "cadriciel/cadre/elements/liste_virtuelle.hpp"
#include "kit/theme.hpp"

namespace orvath::kit {

using PRowRenderer =
    std::shared_ptr<const std::function<cadriciel::cadre::ElementBoite(std::size_t, cadriciel::cadre::ContexteDeFenetre&,
                                                                       Application&)>>;

struct PLongList {
  std::string id;
  std::string label;
  std::shared_ptr<cadriciel::cadre::EtatDeListe> state;
  PRowRenderer render_row;
  cadriciel::cadre::ElementBoite element() &&;
};

// The thumb for a viewport v, a range m (content − viewport) and an offset
// s (non-positive): its length and top; none when nothing overflows.
struct PThumb {
  float length = 0;
  float top = 0;
};
std::optional<PThumb> scrollbar_thumb(float v, float m, float s);
// The offset the drag asks for with the pointer at `y` on a track [top,
// top + height): the thumb's centre follows the pointer, clamped.
float scrollbar_drag_offset(float y, float track_top, float track_height, float thumb_length, float range);

}  // namespace orvath::kit
