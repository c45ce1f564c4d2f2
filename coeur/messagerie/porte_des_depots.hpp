#pragma once
// The engine's deposit gate ("porte des dépôts"): at most four deposits in
// flight across every send of the engine; a deposit that finds it full
// waits in one of two first-come first-served queues, and a freed place
// goes to a waiting urgent deposit before an ordinary one.
//
// A place is an object: it goes back to the gate when dropped. A granted
// place travels inside the waiter's one-shot signal, so a waiter that left
// before or after the grant drops the place with it and the place returns
// by itself: an abandoned deposit can never hold a place.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <cstddef>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>

#include <boost/asio/awaitable.hpp>

#include "coeur/fil/un_coup.hpp"
#include "coeur/messagerie/destinataire_appareil.hpp"
#include "coeur/relais/client.hpp"
#include "coeur/relais/erreur_du_relais.hpp"

namespace orvath::coeur::messagerie {

inline constexpr std::size_t places_des_depots = 4;

class PorteDesDepots;

class PassageDeDepot {
 public:
  PassageDeDepot() = default;
  PassageDeDepot(PassageDeDepot&& autre) noexcept : porte_(std::move(autre.porte_)) {}
  PassageDeDepot& operator=(PassageDeDepot&& autre) noexcept;
  ~PassageDeDepot() { rendre(); }
  bool tenu() const noexcept { return porte_ != nullptr; }
  // Gives the place back once.
  void rendre() noexcept;

 private:
  friend class PorteDesDepots;
  explicit PassageDeDepot(std::shared_ptr<PorteDesDepots> porte) : porte_(std::move(porte)) {}
  std::shared_ptr<PorteDesDepots> porte_;
};

class PorteDesDepots : public std::enable_shared_from_this<PorteDesDepots> {
 public:
  // Takes a place, waiting in the urgent or the ordinary queue.
  boost::asio::awaitable<PassageDeDepot> prendre_passage(bool urgent);
  // Hands the place to the first waiter still there (urgent ones first),
  // or frees it.
  void rendre_passage();

  std::size_t en_cours() const;
  std::size_t en_attente() const;

 private:
  using Attente = fil::UnCoup<PassageDeDepot>::Envoyeur;
  // Recursive: a grant refused by a waiter that left drops the place,
  // which comes back here on the same thread.
  mutable std::recursive_mutex porte_;  // "porte des dépôts"
  std::size_t en_cours_ = 0;
  std::deque<Attente> urgents_;
  std::deque<Attente> ordinaires_;
};

// The relay's answer to one deposit, for one device.
struct ResultatDeDepot {
  protocole::Octets appareil;
  // True: kept; false: the relay threw it away ("jetee").
  std::expected<bool, relais::ErreurDuRelais> reponse;
};

// Deposits one envelope through the gate into the target's mailbox with
// its token. The call flag goes only to a device that is not silent.
boost::asio::awaitable<ResultatDeDepot> deposer_par_la_porte(relais::ClientRelais client,
                                                            std::shared_ptr<PorteDesDepots> porte,
                                                            protocole::Octets enveloppe,
                                                            DestinataireAppareil cible, bool silencieux,
                                                            bool urgent, bool ephemere, bool appel);

}  // namespace orvath::coeur::messagerie
