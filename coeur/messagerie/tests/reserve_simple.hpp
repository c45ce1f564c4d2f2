#pragma once
// One reserve worker for the engine's tests, joined at the end.

#include <memory>
#include <thread>

#include "coeur/fil/reserve.hpp"

namespace orvath::coeur::messagerie::essais {

class ReserveSimple {
 public:
  ReserveSimple() {
    auto [envoyeur, recepteur] = fil::CanalBloquant<Travail>::creer();
    auto reception = std::make_shared<ReceptionDeLaReserve>();
    reception->recepteur = std::move(recepteur);
    fil_ = std::thread([reception] { boucle_de_la_reserve(reception); });
    expediteur_ = std::move(envoyeur);
  }
  ~ReserveSimple() {
    expediteur_.lacher();
    fil_.join();
  }
  const ExpediteurReserve& expediteur() const { return expediteur_; }

 private:
  ExpediteurReserve expediteur_;
  std::thread fil_;
};

}  // namespace orvath::coeur::messagerie::essais
