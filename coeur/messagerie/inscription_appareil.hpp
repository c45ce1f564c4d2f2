#pragma once
// The device's registration at the relay: a challenge ("/v1/defi"), a
// proof of work over it, the two new signing keys proven by signing
// ("zerval1-inscription" | challenge), and the relay's answer, the
// device's new 32-byte mailbox ("/v1/appareils"). The record is then kept
// in the vault under "device"; a device that has one makes no request.
//
// The proof runs on the blocking reserve, never on the master thread. A
// demand above 32 bits is refused as a relay error (its search could run
// for ever), and the search stops when the registration is abandoned.
//
// A registration is recorded in the vault ("inscription-en-cours": the two
// key blobs) before the relay hears of it, and removed once the card is
// stored; a registration cut short goes on with the recorded keys and a new
// challenge, so that the relay, which gives the mailbox of keys it already
// knows, is not left with a second device.
//
// A card that is there but damaged (it does not open: the caller has
// checked that the vault's key is right) is set aside by the host, a
// warning names it, and the error `Abimee` carries the same text; the next
// call registers the device again.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <expected>
#include <memory>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "coeur/fil/reserve.hpp"
#include "coeur/messagerie/carte_appareil.hpp"
#include "coeur/messagerie/erreur_de_messagerie.hpp"
#include "coeur/messagerie/hote_de_l_appareil.hpp"
#include "coeur/relais/client.hpp"

namespace orvath::coeur::messagerie {

inline constexpr std::string_view nom_de_l_inscription_en_cours = "inscription-en-cours";

// canonical ("zerval1-inscription", defi)
protocole::Octets message_inscription(protocole::VueOctets defi);

boost::asio::awaitable<std::expected<CarteAppareil, ErreurDeMessagerie>> inscrire_appareil(
    std::string nom, std::shared_ptr<HoteDeLAppareil> hote, relais::ClientRelais client, ExpediteurReserve reserve);

}  // namespace orvath::coeur::messagerie
