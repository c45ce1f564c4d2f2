#pragma once
// The desktop host of the account as the messaging core sees it: the secret
// vault over the secrets folder, the device's signing keys, and the host
// journal.
//
// Vault: each entry is the file of the secrets folder named after it,
// holding the secret sealed with the device key (AES-256-GCM: 12-byte
// nonce, ciphertext, 16-byte tag, no associated data), the layout the start
// reads "entropy" in. Entries are written whole through a temporary file
// (0600, never following a link), flushed, then renamed over the entry.
// Names are plain: ASCII letters, digits, "-" and "_", 1 to 64 bytes.
//
// Device signing keys: the signing blob is the P-256 scalar and the quantum
// blob the ML-DSA-87 seed, each sealed with the device key under its own
// associated data ("orvath-blob-signature", "orvath-blob-quantique"), so the
// core only ever holds blobs that open on this device.
//
// Journal: one line stamped with the local time ("%Y-%m-%d %H:%M:%S "),
// appended to the open log file when there is one, and written to the
// process log (level info, target "orvath::coeur"; warn for `avertir`).
// Secrets never reach it.

#include <memory>
#include <mutex>
#include <string>

#include "bureau/demarrage.hpp"
#include "coeur/messagerie/hote_de_l_appareil.hpp"

namespace orvath::bureau {

class HoteDuCompte final : public coeur::messagerie::HoteDeLAppareil {
 public:
  explicit HoteDuCompte(std::shared_ptr<const DossiersDuCompte> dossiers);

  std::expected<std::optional<std::string>, std::string> lire_secret(std::string_view nom) override;
  std::expected<void, std::string> ecrire_secret(std::string_view nom, std::string_view texte) override;
  std::optional<std::string> secret_abime(std::string_view nom) override;
  // Renames the entry's file to "<nom>.illisible" (".illisible-2" and so on
  // when taken); the new file's path.
  std::expected<std::string, std::string> mettre_de_cote(std::string_view nom) override;
  std::expected<void, std::string> effacer_secret(std::string_view nom) override;
  std::expected<std::pair<protocole::OctetsSecrets, protocole::OctetsSecrets>, std::string> creer_cles_appareil()
      override;
  std::expected<coeur::messagerie::ClesDeLAppareil, std::string> ouvrir_cles_appareil(
      protocole::VueOctets blob_signature, protocole::VueOctets blob_quantique) override;
  void journaliser(std::string ligne) override;
  // Level warn of the process log, and the log file.
  void avertir(std::string ligne) override;

 private:
  void ecrire_au_journal(const std::string& ligne);

  std::shared_ptr<const DossiersDuCompte> dossiers_;
  std::mutex journal_;  // "le journal"
};

// Whether `nom` may name a vault entry.
bool nom_de_secret_valide(std::string_view nom);

}  // namespace orvath::bureau
