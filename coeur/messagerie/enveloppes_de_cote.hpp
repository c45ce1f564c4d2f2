#pragma once
// Envelopes set aside: those that could not be opened when they came (an
// unknown sender, a lost session, an unreadable envelope). Each is a sealed
// record of the registry folder at "de-cote/{UUID}", sealed like every
// registry record (the relative path as associated data), whose plain
// content is the dialect object {"envelope": Base64, "date": the relay's
// deposit date, seconds since 2001}. The replay opens them again later.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "coeur/messagerie/contexte_de_reception.hpp"

namespace orvath::coeur::messagerie {

struct EnveloppeDeCote {
  protocole::Octets enveloppe;
  std::string chemin;  // "de-cote/{name}", relative to the registry folder
  double date = 0;
};

// The failure hook: writes the envelope under a fresh random name and
// answers true; false when it could not be written (the envelope then
// stays at the relay and comes back with a later fetch).
boost::asio::awaitable<bool> mettre_de_cote_enveloppe(ContexteDeReception& contexte, EnveloppeEnEchec echec);

// Every readable set-aside record of the registry, oldest first (a stable
// sort: equal dates keep the folder's order). Records that do not open or
// read are skipped and left where they are.
std::vector<EnveloppeDeCote> lister_enveloppes_de_cote(const RegistreDeReception& registre);

// Removes one set-aside record. Only a path "de-cote/{name}" whose name is
// not empty, not "..", and holds no slash or backslash is acted on.
std::expected<void, std::string> supprimer_enveloppe_de_cote(const RegistreDeReception& registre,
                                                            std::string_view chemin);

}  // namespace orvath::coeur::messagerie
