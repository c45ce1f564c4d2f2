// The seal of the reception registry's records.
//
// Each record of the messaging engine's reception registry is a file of its
// own, sealed with AES-256-GCM under the registry's key and bound to its
// name: the name's UTF-8 bytes are the associated data, so a record copied
// or moved to another record's file no longer opens. The stored bytes are
// nonce (12), ciphertext (as long as the record), tag (16): no header, no
// version, and not the sealed-file line of the store's local seal.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "protocole/aead.hpp"
#include "protocole/canon.hpp"
#include "protocole/cle.hpp"

namespace orvath::donnees {
class Magasin;
}

namespace orvath::protocole {

// A fresh nonce from the calling thread's random source.
Nonce nonce_aleatoire();

// nonce || AES-256-GCM(cle, nonce, clair, donnees_associees) || tag: the
// record plus 28 bytes. The caller draws the nonce with `nonce_aleatoire`
// just before each call and never reuses it.
Octets sceller_reception(const Cle32& cle, VueOctets donnees_associees, VueOctets clair,
                         VueNonce nonce);

// Seals `clair` under `cle` with the name as associated data and writes it
// durably to `dossier`/`nom`, creating the folders the name goes through.
// The name must be relative and stay inside the folder (no empty, absolute
// or ".." name). Fails with the error's French text.
std::expected<void, std::string> ecrire_enregistrement_scelle(const std::filesystem::path& dossier,
                                                              std::string_view nom,
                                                              const Cle32& cle, VueOctets clair);

enum class ErreurReception : std::uint8_t {
  // The file could not be read, or it is a sealed local file that the
  // store's sealer could not open (or the name is not a valid record name).
  Illisible,
  // The bytes are shorter than 28 or do not open under this key and name.
  Refuse,
};

// Reads `dossier`/`nom` and opens it under `cle` with the name as associated
// data. When the store has a sealer and the file is a sealed local file, the
// sealer opens it first.
std::expected<Octets, ErreurReception> lire_enregistrement_scelle(
    const std::filesystem::path& dossier, std::string_view nom, const Cle32& cle,
    const donnees::Magasin& magasin);

}  // namespace orvath::protocole
