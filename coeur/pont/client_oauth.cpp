#include "coeur/pont/client_oauth.hpp"

#ifndef ORVATH_OAUTH_GOOGLE
#define ORVATH_OAUTH_GOOGLE ""
#endif
#ifndef ORVATH_OAUTH_MICROSOFT
#define ORVATH_OAUTH_MICROSOFT ""
#endif

namespace orvath::coeur::pont {
namespace {

std::optional<std::string> si_donne(std::string_view identifiant) {
  if (identifiant.empty()) return std::nullopt;
  return std::string(identifiant);
}

}  // namespace

std::optional<std::string> client_oauth(std::string_view fournisseur) {
  if (fournisseur == "google") return si_donne(ORVATH_OAUTH_GOOGLE);
  if (fournisseur == "microsoft") return si_donne(ORVATH_OAUTH_MICROSOFT);
  return std::nullopt;
}

}  // namespace orvath::coeur::pont
