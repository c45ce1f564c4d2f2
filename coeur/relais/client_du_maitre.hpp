#pragma once
// The master's relay client: the one the start configured from the host's
// relay settings, built once (`client_relais_du_maitre`) and shared by the
// services of the master state. It is the relay layer's client itself, so
// every route takes it as it is.

#include <utility>

#include "coeur/relais/client.hpp"

namespace orvath::coeur {

class ClientRelais final : public relais::ClientRelais {
 public:
  explicit ClientRelais(relais::ClientRelais client) : relais::ClientRelais(std::move(client)) {}
};

}  // namespace orvath::coeur
