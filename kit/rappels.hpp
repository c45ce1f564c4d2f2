#pragma once

// The callbacks that kit controls take from screens: shared, so that a
// control rebuilt every frame hands the framework a new reference to the
// same function, and run on the GUI thread with the window's frame and the
// application.
//
//   PButton b("p-ok", "Valider");
//   b.on_click = on_click([](const Clic&, ContexteDeFenetre&, Application& app) { ... });
//   toggle.on_change = on_change<bool>([](bool v, ContexteDeFenetre&, Application&) { ... });

#include <functional>
#include <memory>

#include "cadriciel/cadre/app/application.hpp"
#include "cadriciel/cadre/elements/div.hpp"
#include "cadriciel/cadre/scene/hsla.hpp"

namespace orvath::kit {

using cadriciel::cadre::Clic;

using PClickHandler =
    std::shared_ptr<const std::function<void(const Clic&, cadriciel::cadre::ContexteDeFenetre&, cadriciel::cadre::Application&)>>;
template <class T>
using PChangeHandler =
    std::shared_ptr<const std::function<void(T, cadriciel::cadre::ContexteDeFenetre&, cadriciel::cadre::Application&)>>;

template <class F>
PClickHandler on_click(F f) {
  return std::make_shared<const std::function<void(const Clic&, cadriciel::cadre::ContexteDeFenetre&,
                                                   cadriciel::cadre::Application&)>>(std::move(f));
}
template <class T, class F>
PChangeHandler<T> on_change(F f) {
  return std::make_shared<
      const std::function<void(T, cadriciel::cadre::ContexteDeFenetre&, cadriciel::cadre::Application&)>>(std::move(f));
}

// The click listener of a box that calls the handler (with the frame's
// application).
inline cadriciel::cadre::Div::SurClic clic_vers(PClickHandler h) {
  return [h = std::move(h)](const Clic& c, cadriciel::cadre::ContexteDeFenetre& cx) {
    if (h && *h && cx.application()) (*h)(c, cx, *cx.application());
  };
}

// The focus ring of a live control while the keyboard brought the focus
// there: 2 px of the accent at 0.8 of its alpha around the box (drawn as a
// spread shadow, outside the box, so that the glass and relief layers over
// the box's inside never cover it).
inline cadriciel::cadre::RaffinementDeStyle focus_ring(const cadriciel::cadre::Hsla& accent) {
  return [c = accent.fois_alpha(0.8f).en_rgb()](cadriciel::cadre::Style& s) {
    s.ombres.push_back({c, 0, 0, 0, 2, false});
  };
}

}  // namespace orvath::kit
