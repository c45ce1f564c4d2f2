#include "coeur/messagerie/hote_de_l_appareil.hpp"

namespace orvath::coeur::messagerie {

ClesDeLAppareil cles_de_la_paire(std::shared_ptr<const protocole::PaireDeSignature> paire) {
  ClesDeLAppareil cles;
  const auto& blob = paire->publique();
  cles.cle_p256.assign(blob.begin(), blob.begin() + protocole::taille_point_p256);
  cles.cle_mldsa.assign(blob.begin() + protocole::taille_point_p256, blob.end());
  cles.signer_p256 = [paire](protocole::VueOctets m) -> std::expected<protocole::SignatureP256, std::string> {
    return protocole::signer_p256(*paire, m);
  };
  cles.signer_mldsa = [paire](protocole::VueOctets m) -> std::expected<protocole::pq::SignatureMldsa, std::string> {
    return protocole::signer_mldsa(*paire, m);
  };
  return cles;
}

}  // namespace orvath::coeur::messagerie
