#pragma once
// A device registered at the local relay, through our own client: its two
// signing keys and the access to its new mailbox.

#include <memory>

#include "coeur/relais/client.hpp"
#include "coeur/relais/tests/relais_local.hpp"
#include "donnees/foundation_json/base64.hpp"
#include "protocole/aleatoire.hpp"
#include "protocole/signature.hpp"
#include "protocole/transport.hpp"

namespace orvath::coeur::relais::essais {

struct AppareilDeTest {
  std::shared_ptr<const protocole::PaireDeSignature> paire;
  AccesBoite acces;
};

inline AccesBoite acces_de(std::shared_ptr<const protocole::PaireDeSignature> paire, protocole::Octets boite) {
  AccesBoite acces;
  acces.boite = std::move(boite);
  acces.signer_p256 = [paire](protocole::VueOctets m) -> std::expected<protocole::SignatureP256, std::string> {
    return protocole::signer_p256(*paire, m);
  };
  acces.signer_mldsa = [paire](protocole::VueOctets m) -> std::expected<protocole::pq::SignatureMldsa, std::string> {
    return protocole::signer_mldsa(*paire, m);
  };
  return acces;
}

// Registers a fresh device; nothing when the relay refuses.
inline std::optional<AppareilDeTest> inscrire(const ClientRelais& client) {
  std::array<std::uint8_t, 64> graine{};
  protocole::tirer_octets(graine);
  auto paire = std::make_shared<const protocole::PaireDeSignature>(
      protocole::paire_depuis_graine(graine, protocole::libelles_identite));
  auto defi = executer(requete_relais_scellee(client, "/v1/defi", donnees::ValeurRequete::objet()));
  if (!defi) return std::nullopt;
  auto octets_defi = donnees::decoder_base64(*defi->trouver("defi")->comme_texte(),
                                             donnees::BitsRestants::DoiventEtreNuls);
  const auto difficulte = defi->trouver("difficulte")->comme_u64().value_or(0);
  auto preuve = protocole::preuve_de_travail(*octets_defi, static_cast<std::uint32_t>(difficulte));
  if (!preuve) return std::nullopt;
  using C = protocole::ChampCanonique;
  const auto message = protocole::encoder_canonique({C::texte("zerval1-inscription"), C::octets(*octets_defi)});
  const auto& blob = paire->publique();
  const protocole::VueOctets point(blob.data(), 65);
  const protocole::VueOctets mldsa(blob.data() + 65, blob.size() - 65);
  auto corps = donnees::ValeurRequete::objet({
      {"defi", donnees::encoder_base64(*octets_defi)},
      {"preuve", donnees::encoder_base64(*preuve)},
      {"cle_p256", donnees::encoder_base64(point)},
      {"cle_mldsa", donnees::encoder_base64(mldsa)},
      {"signature_p256", donnees::encoder_base64(protocole::signer_p256(*paire, message))},
      {"signature_mldsa", donnees::encoder_base64(protocole::signer_mldsa(*paire, message))},
  });
  auto reponse = executer(requete_relais_scellee(client, "/v1/appareils", std::move(corps)));
  if (!reponse) return std::nullopt;
  auto boite = donnees::decoder_base64(*reponse->trouver("boite")->comme_texte(),
                                       donnees::BitsRestants::DoiventEtreNuls);
  if (!boite) return std::nullopt;
  return AppareilDeTest{paire, acces_de(paire, std::move(*boite))};
}

}  // namespace orvath::coeur::relais::essais
