#pragma once
// The announcement of the user's community person: every contact's devices
// learn, through the end-to-end engine, which community person (keys of its
// own, distinct from the messaging identity) belongs to this account, so
// that a contact who meets it in a community recognises the user.
//
// What each device was told is kept in "personne-annoncee.json" (device id
// in Base64 → tag of the announced record); a device that already holds
// the current tag is sent nothing. An unchanged situation is looked at
// again only when a device could not be reached, and then no sooner than
// 600 seconds after that run.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "coeur/messagerie/nouvel_envoi.hpp"
#include "protocole/canon.hpp"
#include "protocole/hachage.hpp"

namespace orvath::donnees {
class Magasin;
}

namespace orvath::coeur::messagerie {

inline constexpr std::string_view fichier_personne_annoncee = "personne-annoncee.json";
inline constexpr std::chrono::seconds attente_avant_reprise{600};

// The person record announced to the contacts and its short tag.
struct PersonneSignee {
  protocole::Octets enregistrement;
  std::string etiquette;
};

// What the messaging state keeps in memory between runs.
struct DerniereAnnonce {
  std::optional<protocole::Empreinte> empreinte;
  // Set when the last complete run left a device unreached.
  std::optional<std::chrono::steady_clock::time_point> reprise;
  // The announced map, once loaded.
  std::optional<std::map<std::string, std::string>> annonces;
  std::optional<PersonneSignee> personne;
};

// A contact as the recipient digest and the walk see it.
struct ContactAAnnoncer {
  // The 32-byte identity key.
  protocole::Octets identite;
  // The first field of the contact's public-key record.
  protocole::Octets premier_champ;
};

// What the engine reports of one send.
struct BilanDAnnonce {
  std::vector<protocole::Octets> echoues;
};

// What the announcement needs of the account's services.
struct ServicesDAnnonce {
  // Whether the communities service is ready (its context present).
  bool communautes_pretes = false;
  std::vector<ContactAAnnoncer> contacts;
  // Identity digests of the excluded peers.
  std::vector<protocole::Empreinte> pairs_exclus;
  // Derives the person keys and signs the record; none when the keys
  // cannot be had.
  std::function<std::optional<PersonneSignee>()> signer_personne;
  // The devices of a person, by identity digest.
  std::function<std::vector<protocole::Octets>(const protocole::Empreinte&)> appareils;
  // The engine's send to the kept devices (lasting, no new sessions).
  std::function<boost::asio::awaitable<BilanDAnnonce>(EnvoiEnAttente, std::vector<protocole::Octets>)> envoyer;
  std::function<std::chrono::steady_clock::time_point()> maintenant;
  std::function<std::int64_t()> maintenant_ms;
  donnees::Magasin* magasin = nullptr;
  // The messaging data folder.
  std::filesystem::path dossier;
};

// SHA-256 of the canonical list of (identity, first field) of every contact
// not excluded, in contact-list order.
protocole::Empreinte empreinte_des_destinataires(const std::vector<ContactAAnnoncer>& contacts,
                                                 const std::vector<protocole::Empreinte>& exclus);

// Reads the announced map: an object whose members are all texts (a key
// repeated later keeps its first value); none otherwise, with the reason.
std::expected<std::map<std::string, std::string>, std::string> lire_annonces(protocole::VueOctets octets);

// Writes the announced map, members in increasing key order.
protocole::Octets ecrire_annonces(const std::map<std::string, std::string>& annonces);

// One run; reports nothing, stops quietly when there is nothing to do.
boost::asio::awaitable<void> annoncer_personne(DerniereAnnonce& derniere, const ServicesDAnnonce& services);

}  // namespace orvath::coeur::messagerie
