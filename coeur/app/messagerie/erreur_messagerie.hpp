// The error of the messaging operations (`ErreurMessagerie`) and its user
// text.
#pragma once

#include <string>
#include <variant>

#include "coeur/relais/erreur_du_relais.hpp"

namespace orvath::coeur::messagerie {

struct ErreurMessagerie {
  struct Relais {
    relais::ErreurDuRelais erreur;
  };
  struct Moteur {
    std::string erreur;
  };
  struct Plateforme {
    std::string texte;
  };
  struct Identite {};
  struct Introuvable {};
  struct Verrouillee {};
  std::variant<Relais, Moteur, Plateforme, Identite, Introuvable, Verrouillee> valeur;

  static ErreurMessagerie introuvable() { return {Introuvable{}}; }
};

// "Introuvable." for an unknown conversation, the platform's own text, the
// variant's name otherwise; never empty.
std::string message_d_erreur(const ErreurMessagerie& erreur);

}  // namespace orvath::coeur::messagerie
