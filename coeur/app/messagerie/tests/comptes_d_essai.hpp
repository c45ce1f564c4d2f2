// Accounts with real signing identities and signed device lists, for the
// tests of recipients, sender checks, sending and reception.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "coeur/app/messagerie/index_des_identites.hpp"
#include "coeur/app/messagerie/listes_verifiees.hpp"
#include "protocole/aleatoire.hpp"
#include "protocole/identite.hpp"
#include "protocole/signature.hpp"

namespace orvath::coeur::messagerie::essais {

struct CompteDEssai {
  explicit CompteDEssai(std::uint8_t graine)
      : paire(std::make_shared<const protocole::PaireDeSignature>(protocole::paire_d_identite(Octets(32, graine)))),
        blob(paire->publique().begin(), paire->publique().end()),
        empreinte(empreinte_identite(blob)) {}

  // A device whose fields are drawn from `n` (its number, its mailbox).
  static protocole::Appareil appareil(std::uint8_t n, std::string nom = "appareil") {
    protocole::Appareil a;
    a.id.fill(n);
    a.cle_publique.assign(protocole::taille_blob_public, n);
    a.cle_accord.assign(1600, n);
    a.boite.fill(n);
    a.nom = std::move(nom);
    return a;
  }
  // The signed list of these devices at `version`.
  ListeDeCles liste(std::vector<protocole::Appareil> appareils, std::uint64_t version = 1) const {
    protocole::ListeAppareils l;
    std::copy(empreinte.begin(), empreinte.end(), l.identite.begin());
    l.version = version;
    l.date = 1'767'225'600'000;
    l.appareils = std::move(appareils);
    return signer_liste_appareils(*paire, l);
  }
  // This account as a contact with these devices and tokens.
  Contact contact(std::vector<protocole::Appareil> appareils, Octets vers_lui, Octets de_lui,
                  std::string nom = "Contact") const {
    Contact c;
    c.identity = blob;
    c.devices = liste(std::move(appareils));
    c.name = std::move(nom);
    c.tokenToThem = std::move(vers_lui);
    c.tokenFromThem = std::move(de_lui);
    c.added = 1;
    return c;
  }

  std::shared_ptr<const protocole::PaireDeSignature> paire;
  Octets blob;
  Octets empreinte;
};

}  // namespace orvath::coeur::messagerie::essais
