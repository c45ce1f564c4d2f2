#pragma once

// The sessions dispatcher as a handler of the bridge's coding-agent family.
// Register it for `Famille::Claude` before the handler of the other
// coding-agent requests: it takes "claude.recevoir", "claude.conversation",
// "claude.archive" and "claude.projets" and passes every other name on.
// The bridge marks the topic "claude" itself.

#include <functional>
#include <memory>

#include "coeur/app/claude_code/pont_sessions.hpp"
#include "coeur/fil/contexte_du_maitre.hpp"
#include "coeur/pont/pont.hpp"

namespace orvath::coeur::claude_code {

// Gives the coding-agent service of the master thread (creating it on first
// use); called on the master thread, only for the four names.
using AccesAuServiceDesSessions = std::function<std::shared_ptr<ServiceDesSessions>(ContexteDuMaitre&)>;

// The answer is the request's value as compact dialect text; an error text
// becomes the bridge's error answer.
pont::TraitantDeFamille traitant_des_sessions(AccesAuServiceDesSessions acces);

}  // namespace orvath::coeur::claude_code
