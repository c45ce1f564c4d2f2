#pragma once

// The records of the day preview answer ("jour.apercu") and the writers of
// its list-valued fields. The answer is built with dates in milliseconds
// since 1970; every writer adds one key whose value is the list of the
// records' objects in input order, or, on the first error (a date or a
// colour component that is not finite), adds nothing and returns it.

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "donnees/foundation_json/erreur_json.hpp"
#include "donnees/foundation_json/objet_en_construction.hpp"
#include "donnees/foundation_json/uuid.hpp"
#include "donnees/foundation_json/valeur.hpp"

namespace orvath::coeur::quotidien {

using donnees::OctetsUuid;

// An appointment line (lists "agenda" and "prochain"). Dates are seconds
// since 2001-01-01 UTC.
struct RendezVousDuJour {
  std::string titre;
  std::string heures;  // the time span, or "Journée"
  std::string quand;   // when, relative to now
  std::optional<std::string> lieu;
  std::optional<std::vector<double>> couleur;  // red, green, blue from 0 to 1
  std::optional<std::string> partage;          // the sharing space's name
  bool en_cours = false;
  double debut = 0;
  double fin = 0;

  friend bool operator==(const RendezVousDuJour&, const RendezVousDuJour&) = default;
};

// A reminder or shopping item line (lists "rappels", "aVenir", "sansDate",
// "courses").
struct ElementDuJour {
  OctetsUuid id{};
  std::string titre;
  std::optional<std::string> echeance;  // the due day in words, with the time
  std::string espace;
  bool important = false;
  bool fait = false;
  bool en_retard = false;
  std::optional<double> date;  // the due date, seconds since 2001
  bool heure = false;          // the due date has a time of day
  OctetsUuid espace_id{};
  std::optional<OctetsUuid> pour;
  std::optional<std::string> pour_nom;
  std::optional<OctetsUuid> auteur;
  std::optional<OctetsUuid> pris_par;
  std::optional<std::string> rayon;

  friend bool operator==(const ElementDuJour&, const ElementDuJour&) = default;
};

struct EspaceDuJour {
  OctetsUuid id{};
  std::string nom;

  friend bool operator==(const EspaceDuJour&, const EspaceDuJour&) = default;
};

struct EspaceDeRappels {
  OctetsUuid id{};
  std::string nom;
  bool personnel = false;          // the user's own space
  std::vector<EspaceDuJour> membres;  // {"id", "nom"}, in the space's order

  friend bool operator==(const EspaceDeRappels&, const EspaceDeRappels&) = default;
};

// {"titre", "heures", "quand", "lieu"?, "couleur"?, "partage"?, "enCours",
// "debut", "fin"} each, under `cle` ("agenda" or "prochain").
std::expected<void, donnees::ErreurJson> ecrire_rendez_vous_du_jour(
    donnees::ObjetEnConstruction& reponse, std::string_view cle,
    std::span<const RendezVousDuJour> rendez_vous);

// {"id", "titre", "echeance"?, "espace", "important", "fait", "enRetard",
// "date"?, "heure", "espaceId", "pour"?, "pourNom"?, "auteur"?, "prisPar"?,
// "rayon"?} each, under `cle`.
std::expected<void, donnees::ErreurJson> ecrire_element_de_courses(
    donnees::ObjetEnConstruction& reponse, std::string_view cle,
    std::span<const ElementDuJour> elements);

// The list of {"id", "nom"}.
donnees::Valeur liste_d_espaces(std::span<const EspaceDuJour> espaces,
                                donnees::StrategieDate strategie);

// "espaces": `liste_d_espaces`.
std::expected<void, donnees::ErreurJson> ecrire_espaces_du_jour(
    donnees::ObjetEnConstruction& reponse, std::span<const EspaceDuJour> espaces);

// "espacesRappels": {"id", "nom", "personnel", "membres"} each.
std::expected<void, donnees::ErreurJson> ecrire_espaces_des_rappels(
    donnees::ObjetEnConstruction& reponse, std::span<const EspaceDeRappels> espaces);

}  // namespace orvath::coeur::quotidien
