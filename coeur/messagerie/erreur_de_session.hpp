// The failure kinds of the messaging engine's sealing, opening and sending.
//
// The protocol's own operations report narrower kinds (`EchecScellement`,
// `EchecDOuverture`, without texts); the engine turns them into these, and
// adds its own: the registry that could not be written, the relay's errors,
// and platform failures.
#pragma once

#include <string>
#include <variant>

#include "coeur/relais/erreur_du_relais.hpp"
#include "protocole/canon.hpp"
#include "protocole/cliquet.hpp"

namespace orvath::coeur::messagerie {

struct ErreurDeSession {
  struct ExpediteurInconnu {};
  struct SansSession {};
  struct Illisible {};
  struct SessionPerdue {
    protocole::Octets identite;
    protocole::Octets appareil;
    protocole::Octets session;
  };
  struct Doublon {};
  struct HorsDOrdre {};
  struct Registre {
    std::string texte;
  };
  struct Relais {
    relais::ErreurDuRelais erreur;
  };
  struct Plateforme {
    std::string texte;
  };
  std::variant<ExpediteurInconnu, SansSession, Illisible, SessionPerdue, Doublon, HorsDOrdre,
               Registre, Relais, Plateforme>
      genre;
};

ErreurDeSession erreur_de_scellement(protocole::EchecScellement echec);

// `DejaRecu` is a duplicate and `TropDeSauts` a message too far out of order
// for now; the other kinds keep their names.
ErreurDeSession erreur_d_ouverture(const protocole::EchecDOuverture& echec);

// The French text of an error, for the journal and the user.
std::string texte_de_l_erreur(const ErreurDeSession& erreur);

}  // namespace orvath::coeur::messagerie
