// Small operations about the account and the people it knows: the full
// name of the account card, the blocked-or-excluded test used while account
// messages are decoded, and the one-time proof that ties my community
// person keys to my messaging identity.
#pragma once

#include <string>

#include "coeur/app/messagerie/contexte_messagerie.hpp"
#include "coeur/app/messagerie/index_des_identites.hpp"
#include "protocole/signature.hpp"

namespace orvath::coeur::messagerie {

// The first and last names trimmed of white space, the non-empty ones
// joined by one space ("" when both are empty).
std::string nom_complet(const CarteDuCompte& carte);

// The key is blocked, or excluded (whole bytes compared).
bool est_bloque_ou_exclu(const IndexDesIdentites& index, protocole::VueOctets cle);

// Once per context: the proof (my person blob, then its hybrid signature of
// the messaging key statement of my identity digest), my person digest in
// Base64, and the announced mark cleared so that the next announcement
// sends the person again. A second call changes nothing.
void preparer_preuve_de_personne(ContexteMessagerie& contexte, const protocole::PaireDeSignature& personne);

}  // namespace orvath::coeur::messagerie
