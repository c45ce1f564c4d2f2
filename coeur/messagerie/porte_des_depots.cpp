#include "coeur/messagerie/porte_des_depots.hpp"

#include <optional>

#include "coeur/relais/routes.hpp"

// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::coeur::messagerie {

PassageDeDepot& PassageDeDepot::operator=(PassageDeDepot&& autre) noexcept {
  if (this != &autre) {
    rendre();
    porte_ = std::move(autre.porte_);
  }
  return *this;
}

void PassageDeDepot::rendre() noexcept {
  if (auto porte = std::move(porte_)) porte->rendre_passage();
}

boost::asio::awaitable<PassageDeDepot> PorteDesDepots::prendre_passage(bool urgent) {
  std::optional<fil::UnCoup<PassageDeDepot>::Recepteur> attente;
  {
    std::lock_guard garde(porte_);
    if (en_cours_ < places_des_depots) {
      ++en_cours_;
    } else {
      auto [envoyeur, recepteur] = fil::UnCoup<PassageDeDepot>::creer();
      (urgent ? urgents_ : ordinaires_).push_back(std::move(envoyeur));
      attente.emplace(std::move(recepteur));
    }
  }
  if (!attente) co_return PassageDeDepot(shared_from_this());
  auto operation = attente->recevoir();
  std::optional<PassageDeDepot> accorde = co_await std::move(operation);
  co_return accorde ? std::move(*accorde) : PassageDeDepot();
}

void PorteDesDepots::rendre_passage() {
  std::lock_guard garde(porte_);
  // The place passes to the next waiter; `en_cours_` does not change. A
  // waiter that left refuses it: the refused place is dropped, comes back
  // through this function (recursively, same thread) and goes on to the
  // next waiter, or is freed when none is left.
  auto suivante = [this]() -> std::optional<Attente> {
    auto& file = !urgents_.empty() ? urgents_ : ordinaires_;
    if (file.empty()) return std::nullopt;
    Attente a = std::move(file.front());
    file.pop_front();
    return a;
  };
  if (auto attente = suivante()) {
    attente->envoyer(PassageDeDepot(shared_from_this()));
    return;
  }
  --en_cours_;
}

std::size_t PorteDesDepots::en_cours() const {
  std::lock_guard garde(porte_);
  return en_cours_;
}

std::size_t PorteDesDepots::en_attente() const {
  std::lock_guard garde(porte_);
  return urgents_.size() + ordinaires_.size();
}

boost::asio::awaitable<ResultatDeDepot> deposer_par_la_porte(relais::ClientRelais client,
                                                            std::shared_ptr<PorteDesDepots> porte,
                                                            protocole::Octets enveloppe,
                                                            DestinataireAppareil cible, bool silencieux,
                                                            bool urgent, bool ephemere, bool appel) {
  PassageDeDepot passage = co_await porte->prendre_passage(urgent);
  relais::DrapeauxDeDepot drapeaux;
  drapeaux.ephemere = ephemere;
  drapeaux.silencieux = silencieux;
  drapeaux.appel = appel && !silencieux;
  auto reponse = co_await relais::deposer_enveloppe(client, cible.boite, cible.jeton, enveloppe, drapeaux);
  passage.rendre();
  co_return ResultatDeDepot{std::move(cible.appareil), std::move(reponse)};
}

}  // namespace orvath::coeur::messagerie
