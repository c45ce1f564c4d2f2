#include "coeur/relais/porte.hpp"

#include <optional>

namespace orvath::coeur::relais {

PlaceALaPorte& PlaceALaPorte::operator=(PlaceALaPorte&& autre) noexcept {
  if (this != &autre) {
    rendre();
    porte_ = std::move(autre.porte_);
    ordinaire_ = autre.ordinaire_;
  }
  return *this;
}

void PlaceALaPorte::rendre() noexcept {
  if (auto porte = std::move(porte_)) porte->liberer_place(ordinaire_);
}

boost::asio::awaitable<PlaceALaPorte> PorteDuRelais::prendre_place(bool ordinaire) {
  std::optional<fil::UnCoup<PlaceALaPorte>::Recepteur> attente;
  {
    std::lock_guard garde(porte_);
    const bool libre = ordinaire ? (en_vol_ < places_de_la_porte &&
                                    ordinaires_en_vol_ < places_ordinaires &&
                                    file_prioritaire_.empty())
                                 : en_vol_ < places_de_la_porte;
    if (libre) {
      ++en_vol_;
      if (ordinaire) ++ordinaires_en_vol_;
    } else {
      auto [envoyeur, recepteur] = fil::UnCoup<PlaceALaPorte>::creer();
      (ordinaire ? file_ordinaire_ : file_prioritaire_).push_back(std::move(envoyeur));
      attente.emplace(std::move(recepteur));
    }
  }
  if (!attente) co_return PlaceALaPorte(shared_from_this(), ordinaire);
  // The grant carries the place. A waiter dropped before or after the grant
  // drops the place with it, which gives it back.
  auto operation = attente->recevoir();
  std::optional<PlaceALaPorte> accordee = co_await std::move(operation);
  co_return accordee ? std::move(*accordee) : PlaceALaPorte();
}

void PorteDuRelais::liberer_place(bool ordinaire) {
  std::lock_guard garde(porte_);
  --en_vol_;
  if (ordinaire) --ordinaires_en_vol_;
  while (en_vol_ < places_de_la_porte && !file_prioritaire_.empty()) {
    Attente attente = std::move(file_prioritaire_.front());
    file_prioritaire_.pop_front();
    ++en_vol_;
    attente.envoyer(PlaceALaPorte(shared_from_this(), false));
  }
  while (file_prioritaire_.empty() && en_vol_ < places_de_la_porte &&
         ordinaires_en_vol_ < places_ordinaires && !file_ordinaire_.empty()) {
    Attente attente = std::move(file_ordinaire_.front());
    file_ordinaire_.pop_front();
    ++en_vol_;
    ++ordinaires_en_vol_;
    attente.envoyer(PlaceALaPorte(shared_from_this(), true));
  }
}

std::size_t PorteDuRelais::en_vol() const {
  std::lock_guard garde(porte_);
  return en_vol_;
}

std::size_t PorteDuRelais::ordinaires_en_vol() const {
  std::lock_guard garde(porte_);
  return ordinaires_en_vol_;
}

}  // namespace orvath::coeur::relais
