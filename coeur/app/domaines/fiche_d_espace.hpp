#pragma once

// The lists of a space's card: its coming agenda entries, its notes, its
// people and its recent activity. Each writer builds its whole list first
// and then appends one entry under its key, with the card's date strategy;
// on error it appends nothing. The colour entry is `ecrire_champ_couleur`.

#include <expected>
#include <optional>
#include <span>
#include <string>

#include "coeur/app/domaines/resume_de_note.hpp"
#include "donnees/foundation_json/erreur_json.hpp"
#include "donnees/foundation_json/objet_en_construction.hpp"
#include "donnees/foundation_json/uuid.hpp"

namespace orvath::coeur::domaines {

// Dates are seconds since 2001-01-01 UTC.
struct AgendaEntree {
  donnees::OctetsUuid id{};
  std::string titre;
  std::string quand;  // `libelle_quand`
  std::optional<std::string> lieu;
  std::optional<donnees::OctetsUuid> auteur;
  double debut = 0;
  double fin = 0;
  bool journee = false;
};

struct PersonneDeLEspace {
  donnees::OctetsUuid id{};
  std::string nom;
  bool moi = false;
};

struct ActiviteDeLEspace {
  std::string texte;
  std::string age;
  double date = 0;
  std::optional<donnees::OctetsUuid> auteur;
};

// "agenda": {"id", "titre", "quand", "lieu"?, "auteur"?, "debut", "fin",
// "journee"} each.
std::expected<void, donnees::ErreurJson> ecrire_champ_agenda(donnees::ObjetEnConstruction& fiche,
                                                             std::span<const AgendaEntree> entrees);
// "notes": the note summaries.
std::expected<void, donnees::ErreurJson> ecrire_champ_notes(donnees::ObjetEnConstruction& fiche,
                                                            std::span<const EntreeDeNote> notes);
// "personnes": {"id", "nom", "moi"} each.
std::expected<void, donnees::ErreurJson> ecrire_champ_personnes(
    donnees::ObjetEnConstruction& fiche, std::span<const PersonneDeLEspace> personnes);
// "activite": {"texte", "age", "date", "auteur"?} each.
std::expected<void, donnees::ErreurJson> ecrire_champ_activite(
    donnees::ObjetEnConstruction& fiche, std::span<const ActiviteDeLEspace> activites);

}  // namespace orvath::coeur::domaines
