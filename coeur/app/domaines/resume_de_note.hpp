#pragma once

// The entries of a notes list: one summary object per note, as the notes
// answers and the space card's "notes" carry them.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "donnees/foundation_json/dates.hpp"
#include "donnees/foundation_json/erreur_json.hpp"
#include "donnees/foundation_json/uuid.hpp"
#include "donnees/foundation_json/valeur.hpp"

namespace orvath::coeur::domaines {

struct EntreeDeNote {
  std::string id;  // the note key
  std::string texte;
  double date = 0;  // creation, seconds since 2001-01-01 UTC
  std::string age;
  bool epinglee = false;
  std::optional<donnees::OctetsUuid> espace;
  std::string titre;
  std::string apercu;
  std::vector<std::string> etiquettes;
  std::uint64_t taches_faites = 0;
  std::uint64_t taches = 0;
  std::uint64_t pieces = 0;  // the number of attachments the text links to
  std::optional<std::string> couleur;
  std::optional<std::string> dossier;

  friend bool operator==(const EntreeDeNote&, const EntreeDeNote&) = default;
};

// The list of the entries' objects, keys in the order "id", "texte",
// "date", "age", "epinglee", "espace"?, "titre", "apercu", "etiquettes",
// "tachesFaites", "taches", "pieces", "couleur"?, "dossier"?; "date" by the
// strategy. A date that is not finite fails the whole list.
std::expected<donnees::Valeur, donnees::ErreurJson> ecrire_resume_de_note(
    std::span<const EntreeDeNote> entrees, donnees::StrategieDate strategie);

}  // namespace orvath::coeur::domaines
