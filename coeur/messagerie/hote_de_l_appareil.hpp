// What the messaging core asks of the desktop host for this device: its
// secret vault, and the device's signing keys that the host creates and
// keeps (the core only ever holds their opaque blobs).
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "protocole/canon.hpp"
#include "protocole/octets_secrets.hpp"
#include "protocole/p256.hpp"
#include "protocole/pq/mldsa.hpp"
#include "protocole/signature.hpp"

namespace orvath::coeur::messagerie {

// The device's opened signing keys, alive only while they are used.
struct ClesDeLAppareil {
  protocole::Octets cle_p256;   // public key
  protocole::Octets cle_mldsa;  // public key
  std::function<std::expected<protocole::SignatureP256, std::string>(protocole::VueOctets)> signer_p256;
  std::function<std::expected<protocole::pq::SignatureMldsa, std::string>(protocole::VueOctets)> signer_mldsa;
};

// The keys of an opened signing pair, which the signers keep alive.
ClesDeLAppareil cles_de_la_paire(std::shared_ptr<const protocole::PaireDeSignature> paire);

class HoteDeLAppareil {
 public:
  virtual ~HoteDeLAppareil() = default;
  // The secret named `nom`; absent when the vault holds none. Fails with the
  // host's text when the vault cannot be read.
  virtual std::expected<std::optional<std::string>, std::string> lire_secret(std::string_view nom) = 0;
  virtual std::expected<void, std::string> ecrire_secret(std::string_view nom, std::string_view texte) = 0;
  // After `lire_secret` failed: the problem, in plain French naming the
  // entry, when the entry is there but damaged (it does not open with this
  // device's key, or is too short to be sealed); nothing when it failed for
  // another reason. The caller knows the key is right (another entry opened
  // with it). A host without such entries has nothing to say.
  virtual std::optional<std::string> secret_abime(std::string_view nom) {
    (void)nom;
    return std::nullopt;
  }
  // Sets the entry `nom` aside, its bytes kept under another name that no
  // read meets again; that name (as the host shows it), or the host's error.
  virtual std::expected<std::string, std::string> mettre_de_cote(std::string_view nom) {
    (void)nom;
    return std::unexpected(std::string("ce coffre ne met rien de côté"));
  }
  // Removes the entry `nom`; an absent entry is no error.
  virtual std::expected<void, std::string> effacer_secret(std::string_view nom) {
    (void)nom;
    return std::unexpected(std::string("ce coffre n'efface rien"));
  }
  // Creates the device's two signing keys: the signing blob, then the
  // quantum blob.
  virtual std::expected<std::pair<protocole::OctetsSecrets, protocole::OctetsSecrets>, std::string>
  creer_cles_appareil() = 0;
  virtual std::expected<ClesDeLAppareil, std::string> ouvrir_cles_appareil(protocole::VueOctets blob_signature,
                                                                         protocole::VueOctets blob_quantique) = 0;
  virtual void journaliser(std::string ligne) = 0;
  // A line that the user must see: a warning of the host's log.
  virtual void avertir(std::string ligne) { journaliser(std::move(ligne)); }
};

}  // namespace orvath::coeur::messagerie
