// The identity step of the account opening: from the device's stored card
// and the relay settings, the account identity record is put in place in
// the vault (rewritten only when something differs), the registry of the
// account folder is set up under the record's file key, and the opened
// account comes back.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "coeur/compte/identite_compte.hpp"
#include "coeur/messagerie/carte_appareil.hpp"
#include "coeur/messagerie/erreur_de_messagerie.hpp"
#include "coeur/messagerie/hote_de_l_appareil.hpp"
#include "coeur/messagerie/registre.hpp"
#include "protocole/accord_hybride.hpp"

namespace orvath::coeur::compte {

// What the step asks of the host: its vault, its journal and the device's
// signing material (through `hote`), and the identifiers of the messages it
// announced before (texts; those that are not UUIDs are skipped).
struct PlateformeDuCompte {
  std::shared_ptr<messagerie::HoteDeLAppareil> hote;
  std::function<std::vector<std::string>()> annonces;
};

// The relay the account talks to: its address and public key.
struct ReglagesDuRelais {
  std::string adresse;
  protocole::Octets cle;
  friend bool operator==(const ReglagesDuRelais&, const ReglagesDuRelais&) = default;
};

// The account as the engine opens it.
struct CompteOuvert {
  protocole::Octets identite;
  CarteDuCompte appareil;
  messagerie::ClesDeLAppareil cles;
  std::shared_ptr<const protocole::PaireKemHybride> accord;
  // The previous agreement key, when a 96-byte previous seed is kept.
  std::shared_ptr<const protocole::PaireKemHybride> accord_precedent;
  ReglagesDuRelais relais;
  std::shared_ptr<messagerie::RegistreDeReception> registre;
};

// What the step takes: the account folder (the registry's), the account
// identity, the device's stored card, the relay settings and the store the
// registry reads through. `tirer` draws a new file key (the thread's
// random source when empty).
struct EntreesDeLIdentite {
  std::filesystem::path dossier;
  protocole::Octets identite;
  messagerie::CarteAppareil carte;
  ReglagesDuRelais relais;
  std::shared_ptr<donnees::Magasin> magasin;
  std::function<void(std::span<std::uint8_t>)> tirer;
};

// The step. Errors: the host's own when the signing material does not open;
// the key error (`Identite`) for an agreement seed or a stored file key of
// the wrong length; `Introuvable` when the vault has no record while the
// account folder already holds a "reception" (its file key would be lost:
// nothing is written and no key is drawn); `Verrouillee` when the vault
// cannot be read (a record that may exist is never replaced blindly); the
// registry's set-up failure as a platform error. A refused vault write is
// only journaled: "partage n'a pas pu être écrit dans le coffre : {}".
std::expected<CompteOuvert, messagerie::ErreurDeMessagerie> ecrire_identite(const PlateformeDuCompte& plateforme,
                                                                            EntreesDeLIdentite entrees);

// The record in the vault; absent when there is none, or when it does not
// decode (journaled as "partage n'a pas pu être décodé : {}"). The vault's
// read failure is handed back.
std::expected<std::optional<IdentiteCompte>, std::string> identite_du_coffre(messagerie::HoteDeLAppareil& hote);

}  // namespace orvath::coeur::compte
