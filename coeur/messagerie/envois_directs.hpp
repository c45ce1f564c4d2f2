// Three sends that go straight to the engine instead of the send queue:
// the typing notice, the contact verification and the batch of sends. They
// never retry and keep no trace of a failure: their outcomes are dropped.
//
// - `envoyer_ecrit`: an ephemeral "ecrit" to the other members of a
//   conversation, at most once every 3 seconds per conversation (on the
//   monotonic clock). The instant is recorded before the recipients are
//   known, so a notice that finds nobody still holds back the next 3
//   seconds; an instant lying ahead (clock moved) holds back too.
// - `envoyer_verification`: "verification" carrying the contact's check
//   secret, while the contact has one and is not verified, to its verified
//   devices or to the one device named.
// - `envoyer_plusieurs`: several sends at once, waiting for all of them.
#pragma once

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "coeur/messagerie/contenu.hpp"
#include "coeur/messagerie/destinataire_appareil.hpp"
#include "coeur/messagerie/moteur.hpp"

namespace orvath::coeur::messagerie {

inline constexpr std::chrono::seconds intervalle_des_ecrits{3};

// What `envoyer_verification` reads of a contact record.
struct ContactAVerifier {
  bool verifie = false;                               // "verified"
  std::optional<protocole::Octets> secret_de_controle;  // "checkSecret"
};

// The engine's send as these operations call it: content, targets,
// ephemeral, fresh sessions.
using EnvoiParMoteur = std::function<boost::asio::awaitable<BilanDEnvoi>(Envoi, std::vector<DestinataireAppareil>,
                                                                         bool, bool)>;

// The share of the messaging state the direct sends use. Lives on the
// master thread and must outlive the tasks given it.
struct VueDeMessagerie {
  std::shared_ptr<Moteur> moteur;
  // The conversation's peer: a group identifier or a contact's identity
  // digest; nothing when it has none.
  std::function<std::optional<protocole::Octets>(const protocole::Identifiant16&)> pair_de_conversation;
  // The devices of that peer's verified members or contact, not silent.
  std::function<std::vector<DestinataireAppareil>(protocole::VueOctets)> destinataires_de_conversation;
  std::function<std::optional<ContactAVerifier>(protocole::VueOctets)> contact_par_identite;
  // The contact's verified devices (or only the one named), with its deposit
  // token, not silent.
  std::function<std::vector<DestinataireAppareil>(protocole::VueOctets, const std::optional<protocole::Octets>&)>
      session_pour_appareil;
  // Empty: `envoyer_par_moteur` with `moteur`.
  EnvoiParMoteur envoyer;
  // Empty: the steady clock.
  std::function<std::chrono::steady_clock::time_point()> monotone;
  // Instant of the last typing notice per conversation; never pruned.
  std::map<protocole::Identifiant16, std::chrono::steady_clock::time_point> derniers_ecrits;
};

boost::asio::awaitable<void> envoyer_ecrit(VueDeMessagerie& etat, protocole::Identifiant16 conversation);

boost::asio::awaitable<void> envoyer_verification(VueDeMessagerie& etat, protocole::Octets identite,
                                                  std::optional<protocole::Octets> appareil);

// One send per pair (content, targets), neither ephemeral nor with fresh
// sessions, all started at once.
boost::asio::awaitable<void> envoyer_plusieurs(std::shared_ptr<Moteur> moteur,
                                               std::vector<std::pair<Envoi, std::vector<DestinataireAppareil>>> envois);

}  // namespace orvath::coeur::messagerie
