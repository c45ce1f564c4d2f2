#pragma once

// The default key bindings of the kit's text input: 25 keystrokes bound to
// the actions "p_text_input::…" in the key context "PTextInput", added to
// the application's key map (the `CarteDesTouches` global, made when
// absent) in one batch. The kit's initialisation calls it once at start.

#include "cadriciel/cadre/app/application.hpp"

namespace orvath::kit {

void bind_text_input_keys(cadriciel::cadre::Application& app);

}  // namespace orvath::kit
