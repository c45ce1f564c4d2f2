// The messaging application as the engine's reception reaches it: each
// opened content goes to the account-message reception of the messaging
// state, the state is saved before the engine records the ranks applied,
// the sender checks come from the verified device lists, and the group
// list is given with its fingerprint so that records waiting for a group
// are read again when it changes.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "coeur/app/messagerie/contexte_messagerie.hpp"
#include "coeur/messagerie/application_de_reception.hpp"

namespace orvath::coeur::messagerie {

// SipHash-1-3 (one compression round, three finalisation rounds) of the
// bytes under the 128-bit key (k0, k1).
std::uint64_t siphash13(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> octets) noexcept;

// SipHash-1-3 under the zero key over, for each group in order, its
// "pending" flag as one byte, its document's length (8 bytes little-endian)
// and its document.
std::uint64_t empreinte_des_groupes(const EtatMessagerie& etat);

class ApplicationMessagerie final : public ApplicationDeReception {
 public:
  explicit ApplicationMessagerie(std::shared_ptr<ContexteMessagerie> contexte) : contexte_(std::move(contexte)) {}

  ResultatDApplication appliquer(std::optional<std::int64_t> rang, const EnveloppeOuverte& enveloppe) override;
  void noter_messages_annonces(std::vector<protocole::Identifiant16> ids) override;
  bool enregistrer() override;
  VerificateurDEnvoyeur verifier_envoyeur() override;
  std::optional<DestinataireAppareil> identite_de_l_envoyeur(protocole::VueOctets identite,
                                                             protocole::VueOctets appareil) override;
  bool sans_demande(protocole::VueOctets identite) override;
  bool est_pret() override;
  std::optional<std::set<protocole::Octets>> groupes() override;
  std::uint64_t empreinte_groupes() override;

  // Whether something was applied since the last call (the topic to mark).
  bool prendre_changement() { return std::exchange(change_, false); }

 private:
  std::shared_ptr<ContexteMessagerie> contexte_;
  bool change_ = false;
};

}  // namespace orvath::coeur::messagerie
