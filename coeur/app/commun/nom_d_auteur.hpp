#pragma once

// The display name of an identity in the planner and the notes: "Vous" for
// the user, else the contact's name, else "Quelqu'un".

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "donnees/foundation_json/uuid.hpp"

namespace orvath::coeur::commun {

struct AnnuaireDAuteurs {
  // The user's own identity, when the account has one.
  std::optional<donnees::OctetsUuid> moi;
  // The contacts' identities and names; the first entry of an identity
  // counts.
  std::vector<std::pair<donnees::OctetsUuid, std::string>> contacts;
};

std::string nom_d_auteur(const AnnuaireDAuteurs& annuaire, const donnees::OctetsUuid& identite);

}  // namespace orvath::coeur::commun
