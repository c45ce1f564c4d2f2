// The error of the messaging core's operations (registration, device
// set-up, pre-key upkeep). The relay's and the engine's errors keep their
// kinds inside it until a screen shows the text.
#pragma once

#include <string>
#include <variant>

#include "coeur/messagerie/erreur_de_session.hpp"
#include "coeur/relais/erreur_du_relais.hpp"

namespace orvath::coeur::messagerie {

struct ErreurDeMessagerie {
  struct Relais {
    relais::ErreurDuRelais erreur;
    friend bool operator==(const Relais&, const Relais&) = default;
  };
  struct Moteur {
    ErreurDeSession erreur;
  };
  struct Plateforme {
    std::string texte;
    friend bool operator==(const Plateforme&, const Plateforme&) = default;
  };
  struct Identite {
    friend bool operator==(const Identite&, const Identite&) = default;
  };
  struct Introuvable {
    friend bool operator==(const Introuvable&, const Introuvable&) = default;
  };
  // The secret vault could not be read.
  struct Verrouillee {
    friend bool operator==(const Verrouillee&, const Verrouillee&) = default;
  };
  // A record of the vault was damaged and has been set aside; the text
  // says which and what follows.
  struct Abimee {
    std::string texte;
    friend bool operator==(const Abimee&, const Abimee&) = default;
  };
  std::variant<Relais, Moteur, Plateforme, Identite, Introuvable, Verrouillee, Abimee> genre;

  static ErreurDeMessagerie relais(relais::ErreurDuRelais e) { return {Relais{std::move(e)}}; }
  static ErreurDeMessagerie plateforme(std::string t) { return {Plateforme{std::move(t)}}; }
  static ErreurDeMessagerie moteur(ErreurDeSession e) { return {Moteur{std::move(e)}}; }
};

// The French text shown to the user.
std::string texte_de_l_erreur(const ErreurDeMessagerie& erreur);

}  // namespace orvath::coeur::messagerie
