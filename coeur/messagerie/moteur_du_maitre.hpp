#pragma once
// The messaging engine as the master state holds it (in the engine's slot,
// `CaseDuMoteur`): the engine of the account opened on this device. It is
// the messaging layer's engine itself, so every engine operation takes it
// as it is.

#include "coeur/messagerie/moteur.hpp"

namespace orvath::coeur {

class Moteur final : public messagerie::Moteur {
 public:
  using messagerie::Moteur::Moteur;
};

}  // namespace orvath::coeur
