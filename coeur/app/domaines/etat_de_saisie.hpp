#pragma once

// The emoji typing state that the desktop sends back, under "etat", with
// each "smileys.saisie" and "smileys.envoi" request: the core keeps no
// memory between two requests.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "donnees/foundation_json/dates.hpp"
#include "donnees/foundation_json/erreur_json.hpp"
#include "donnees/foundation_json/objet_en_construction.hpp"
#include "donnees/foundation_json/valeur.hpp"

namespace orvath::coeur::domaines {

// The last replacement of a shortcut by an emoji.
struct DerniereSubstitution {
  std::string original;  // the text before the replacement
  std::string trigger;   // the shortcut replaced
  std::uint64_t start = 0;  // where the shortcut began
  std::string emoji;

  friend bool operator==(const DerniereSubstitution&, const DerniereSubstitution&) = default;
};

struct EtatDeSaisie {
  std::optional<std::string> expected;
  std::optional<DerniereSubstitution> last;
  std::optional<std::uint64_t> kept;

  friend bool operator==(const EtatDeSaisie&, const EtatDeSaisie&) = default;
};

// The state from the value under "etat" (nothing when the key is absent,
// which fails with "valeur sans clé"); null gives none. Every key is
// optional (absent or null gives none); "last", when present, requires
// "start", "emoji", "original", "trigger", reported missing in that order.
// Unsigned values are non-negative whole numbers of any number kind.
std::expected<std::optional<EtatDeSaisie>, donnees::ErreurJson> lire_etat_de_saisie(
    std::optional<donnees::Valeur> valeur, donnees::StrategieDate strategie);

// Appends ("etat", {"last"?: {"start", "emoji", "original", "trigger"},
// "kept"?, "expected"?}) to an answer.
void ecrire_champ_etat_de_saisie(donnees::ObjetEnConstruction& reponse, const EtatDeSaisie& etat);

}  // namespace orvath::coeur::domaines
