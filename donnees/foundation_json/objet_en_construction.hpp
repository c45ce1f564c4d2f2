#pragma once

// Record writing: the state of an object under construction and the field
// writers that append one member each, the mirror of the typed readers.
//
// A record writer starts an `ObjetEnConstruction` with the document's date
// strategy (and its variant name when the record is a variant's content),
// calls one field writer or places one produced value per field in the
// record's field order, and ends with `terminer_variante_structure`. An
// absent optional field produces no member at all (never a null). No writer
// looks for an existing member with the same key; sorting keys is an option
// of the text writer, not of this step.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "donnees/foundation_json/dates.hpp"
#include "donnees/foundation_json/erreur_json.hpp"
#include "donnees/foundation_json/uuid.hpp"
#include "donnees/foundation_json/valeur.hpp"

namespace orvath::donnees {

struct ObjetEnConstruction {
  ObjetEnConstruction(StrategieDate s, std::optional<std::string> v = std::nullopt,
                      std::size_t nombre_de_champs = 0)
      : variante(std::move(v)), strategie(s) {
    membres.reserve(nombre_de_champs);
  }

  // The members appended so far, in order.
  Valeur::Objet membres;
  // A key given whose value has not come yet (a dictionary written key by
  // key).
  std::optional<std::string> cle_en_attente;
  // When present, the finished object is the content of this variant.
  std::optional<std::string> variante;
  // How dates of this record and of everything nested in it are written.
  StrategieDate strategie;
};

// Ends a record: the members become an `Objet` in their order, a key still
// waiting is discarded, and the result is wrapped as {variante: object}
// when a variant name is present. Never fails.
Valeur terminer_variante_structure(ObjetEnConstruction objet);

// Field writers. Keys and texts are copied.
void ecrire_champ_texte(ObjetEnConstruction& o, std::string_view cle, std::string_view texte);
void ecrire_champ_texte_optionnel(ObjetEnConstruction& o, std::string_view cle,
                                  const std::optional<std::string>& texte);
// Bytes as the `Texte` of their Base64 form.
void ecrire_champ_octets(ObjetEnConstruction& o, std::string_view cle,
                         std::span<const std::uint8_t> octets);
void ecrire_champ_octets_optionnel(ObjetEnConstruction& o, std::string_view cle,
                                   const std::optional<std::vector<std::uint8_t>>& octets);
void ecrire_champ_entier(ObjetEnConstruction& o, std::string_view cle, std::int64_t n);
void ecrire_champ_booleen(ObjetEnConstruction& o, std::string_view cle, bool b);
void ecrire_champ_booleen_optionnel(ObjetEnConstruction& o, std::string_view cle,
                                    std::optional<bool> b);
// A date by the state's strategy. A date that is not finite, or whose
// stored number is not, fails with `NombreInvalide` and appends nothing.
std::expected<void, ErreurJson> ecrire_champ_date(ObjetEnConstruction& o, std::string_view cle,
                                                  double date);
std::expected<void, ErreurJson> ecrire_champ_date_optionnelle(ObjetEnConstruction& o,
                                                              std::string_view cle,
                                                              std::optional<double> date);
void ecrire_champ_liste_de_textes_optionnelle(
    ObjetEnConstruction& o, std::string_view cle,
    const std::optional<std::vector<std::string>>& textes);
// Places a produced value (a nested record, a list, a dictionary) in a
// member.
void ecrire_champ_valeur(ObjetEnConstruction& o, std::string_view cle, Valeur valeur);

// Key by key: gives the key of the next member, then its value. A value
// with no key waiting fails with an `Ecriture` error "valeur sans clé".
void ecrire_cle(ObjetEnConstruction& o, std::string_view cle);
std::expected<void, ErreurJson> ecrire_valeur_pour_cle(ObjetEnConstruction& o, Valeur valeur);

// Value producers, none of which can fail.
// A `Liste` of `Texte` in the same order.
Valeur ecrire_liste_de_textes(std::span<const std::string> textes);
Valeur valeur_de_textes(std::span<const std::string> textes);
// A `Liste` of the upper-case UUID texts.
Valeur liste_uuid_en_textes(std::span<const OctetsUuid> uuids);
// An `Objet` of `Entier` members in the list's order, every pair written
// (repeated names included).
Valeur ecrire_dictionnaire_entiers(std::span<const std::pair<std::string, std::int64_t>> paires);
// Appends the Base64 text of the bytes to a list under construction.
void ajouter_element_octets(Valeur::Liste& liste, std::span<const std::uint8_t> octets);

}  // namespace orvath::donnees
