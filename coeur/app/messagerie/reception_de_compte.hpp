// The messaging state's reception of opened envelopes: the first operation
// of its reception interface decides, from the sender, the destination and
// the kind, whether an account message is applied, held back or ignored.
#pragma once

#include <span>
#include <variant>

#include "coeur/app/messagerie/etat_messagerie.hpp"

namespace orvath::coeur::messagerie {

struct Nouveau {
  Identifiant16 id{};
  friend bool operator==(const Nouveau&, const Nouveau&) = default;
};
struct Traite {
  friend bool operator==(const Traite&, const Traite&) = default;
};
struct Differe {
  friend bool operator==(const Differe&, const Differe&) = default;
};
using IssueDeReception = std::variant<Nouveau, Traite, Differe>;

// Applies one opened envelope to the state; never fails.
IssueDeReception appliquer_message_de_compte(EtatMessagerie& etat, const EnveloppeOuverte& enveloppe);

// Appends the identifiers, in order, to the state's list.
void ajouter_identifiants(EtatMessagerie& etat, std::span<const Identifiant16> identifiants);

}  // namespace orvath::coeur::messagerie
