#pragma once

#include <string>

namespace orvath::coeur::messagerie {

// {"conversations":[],"messages":[],"notifications":[]}: the answer to
// "messages.aEffacer" when the messaging engine cannot give the lists.
std::string reponse_a_effacer_vide();

}  // namespace orvath::coeur::messagerie
