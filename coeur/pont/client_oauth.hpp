#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvath::coeur::pont {

// The OAuth client identifier built into the program for a mail provider:
// "google" and "microsoft" only, and only when the build gave one (the
// ORVATH_OAUTH_GOOGLE and ORVATH_OAUTH_MICROSOFT build settings, empty by
// default); nothing otherwise.
std::optional<std::string> client_oauth(std::string_view fournisseur);

}  // namespace orvath::coeur::pont
