#pragma once

// Typed reading of dialect values: the machinery every record reader is
// built on.
//
// A record reader given an `Objet` makes an `AccesObjet`, calls
// `membre_suivant` until it gives nothing, matches each key against the
// member names it accepts and reads the member with the field reader of its
// field (or skips it with `ignorer_en_attente`). A missing required member
// is reported with `erreur_champ_manquant`, a field given twice (through two
// accepted spellings) with `erreur_champ_en_double`.
//
// Every failure is an `ErreurJson` of kind `Lecture`. A wrong kind gives
// "{attendu} attendu, {trouvé} trouvé" (`erreur_de_type`). Only `Nul` makes
// an optional field absent; a required field fails on `Nul` like on any
// other wrong kind, with {trouvé} "null".
//
// Converters take the value (moved in: texts and lists are moved out, never
// copied) with the date strategy of the reader it came from, which they
// pass on to nested values.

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
#include "donnees/requete/valeur_requete.hpp"

namespace orvath::donnees {

// Marks the entries whose key (compared as bytes) occurred earlier: the
// result has one flag an entry, or is empty when no key repeats. Objects
// of up to 24 entries are checked pairwise without allocating; larger ones
// through one hash set.
std::vector<bool> marquer_cles_repetees(std::span<const EntreeObjet> entrees);

// The object reader. It owns the object and hands its entries out from the
// front, skipping those whose key occurred earlier.
class AccesObjet {
 public:
  // `objet` must be an `Objet` (see `acces_objet` for a checked form).
  AccesObjet(Valeur objet, StrategieDate strategie);

  // The key of the next entry, or nothing when the entries are exhausted.
  // Its value becomes the pending value (releasing one still pending). The
  // key stays valid as long as the reader lives.
  std::optional<std::string_view> membre_suivant();

  // Takes the pending value; "valeur sans clé" when there is none.
  std::expected<Valeur, ErreurJson> prendre_en_attente();

  // Releases the pending value: how a member that the record does not
  // accept is skipped, whatever its kind.
  void ignorer_en_attente() noexcept { en_attente_.reset(); }

  StrategieDate strategie() const noexcept { return strategie_; }

 private:
  Valeur objet_;
  std::vector<bool> repetees_;
  std::size_t suivant_ = 0;
  std::optional<Valeur> en_attente_;
  StrategieDate strategie_;
};

// An object reader over an object value; another kind fails with the type
// error and the words "un objet".
std::expected<AccesObjet, ErreurJson> acces_objet(Valeur valeur, StrategieDate strategie);

// "{attendu} attendu, {trouvé} trouvé", {trouvé} naming the value's kind.
ErreurJson erreur_de_type(const Valeur& trouvee, std::string_view attendu);
// "missing field `{nom}`" and "duplicate field `{nom}`".
ErreurJson erreur_champ_manquant(std::string_view nom);
ErreurJson erreur_champ_en_double(std::string_view nom);
// "unknown variant `{variante}`, expected {attendus}": "`a`", "`a` or `b`",
// or "one of `a`, `b`, `c`".
ErreurJson erreur_variante_inconnue(std::string_view variante,
                                    std::span<const std::string_view> attendus);

// Value converters.
// A signed integer: `Entier`; `NonSigne` up to 2^63-1; a finite whole real
// of magnitude below 1.8e19 within the int64_t range (-0.0 gives 0). A
// refused number: "{nombre} n'est pas un entier" ({nombre} as in
// Nombre::affichage); another kind: the type error with "un entier".
std::expected<std::int64_t, ErreurJson> lire_entier(Valeur valeur, StrategieDate strategie = {});
// An unsigned integer: `Entier` >= 0, `NonSigne`, a finite whole real >= 0
// (or -0.0) below 1.8e19. Refused: "{nombre} n'est pas un entier positif".
std::expected<std::uint64_t, ErreurJson> entier_de_valeur(Valeur valeur,
                                                          StrategieDate strategie = {});
// A list of texts: a `Liste` whose elements are all `Texte`.
std::expected<std::vector<std::string>, ErreurJson> textes_de_valeur(Valeur valeur,
                                                                     StrategieDate strategie = {});
// A UUID: a `Texte` accepted by `lire_uuid`, else "UUID invalide : {texte}".
std::expected<OctetsUuid, ErreurJson> uuid_de_valeur(Valeur valeur, StrategieDate strategie = {});
// A number as a 64-bit real (integers rounded to nearest, `Reel32` widened).
double reel_de_nombre(const Nombre& nombre) noexcept;

// Conversions shared by field readers and list elements ("value" readers).
// Bytes: a `Texte` holding Base64 (padding required, leftover bits not
// checked); refused: "base64 invalide : {texte}".
std::expected<std::vector<std::uint8_t>, ErreurJson> champ_octets(Valeur valeur,
                                                                  StrategieDate strategie = {});
std::expected<std::vector<std::vector<std::uint8_t>>, ErreurJson> champ_liste_d_octets(
    Valeur valeur, StrategieDate strategie = {});
std::expected<std::vector<std::int64_t>, ErreurJson> champ_liste_d_entiers(
    Valeur valeur, StrategieDate strategie = {});
// An `Objet` read through `acces_objet` (first of a repeated key only),
// each member through `lire_entier`, in member order.
std::expected<std::vector<std::pair<std::string, std::int64_t>>, ErreurJson>
champ_dictionnaire_entiers(Valeur valeur, StrategieDate strategie = {});
std::expected<OctetsUuid, ErreurJson> champ_uuid(Valeur valeur, StrategieDate strategie = {});
std::expected<std::optional<std::vector<std::string>>, ErreurJson>
champ_liste_textes_optionnelle(Valeur valeur, StrategieDate strategie = {});

// Field readers: each takes the pending value of the reader and converts
// it with the reader's strategy.
std::expected<std::string, ErreurJson> champ_texte(AccesObjet& acces);
std::expected<std::optional<std::string>, ErreurJson> champ_texte_optionnel(AccesObjet& acces);
std::expected<std::vector<std::uint8_t>, ErreurJson> champ_octets(AccesObjet& acces);
std::expected<std::vector<std::vector<std::uint8_t>>, ErreurJson> champ_liste_d_octets(
    AccesObjet& acces);
std::expected<std::int64_t, ErreurJson> champ_entier(AccesObjet& acces);
std::expected<std::optional<std::int64_t>, ErreurJson> champ_entier_optionnel(AccesObjet& acces);
std::expected<std::vector<std::int64_t>, ErreurJson> champ_liste_d_entiers(AccesObjet& acces);
std::expected<std::vector<std::pair<std::string, std::int64_t>>, ErreurJson>
champ_dictionnaire_entiers(AccesObjet& acces);
std::expected<bool, ErreurJson> champ_booleen(AccesObjet& acces);
std::expected<std::optional<bool>, ErreurJson> champ_booleen_optionnel(AccesObjet& acces);
std::expected<double, ErreurJson> champ_nombre(AccesObjet& acces);
std::expected<std::optional<double>, ErreurJson> champ_reel_optionnel(AccesObjet& acces);
std::expected<OctetsUuid, ErreurJson> champ_uuid(AccesObjet& acces);
std::expected<double, ErreurJson> champ_date(AccesObjet& acces);
std::expected<std::optional<double>, ErreurJson> champ_date_optionnelle(AccesObjet& acces);
std::expected<std::optional<std::vector<std::string>>, ErreurJson>
champ_liste_textes_optionnelle(AccesObjet& acces);

// An enumeration value in the variant shape: a `Texte` names a variant
// without content; an `Objet` of exactly one entry gives the name (its key)
// and the content (its value). Anything else fails with the type error and
// "une valeur d'énumération" (an object of another size as "un objet").
struct VarianteLue {
  std::string nom;
  std::optional<Valeur> contenu;
};
std::expected<VarianteLue, ErreurJson> lire_variante(Valeur valeur);

// Base64 members of a request value: the bytes of member `nom` when the
// value is an object holding it as a string of strict Base64 (padding
// required, leftover bits zero); nothing in every other case.
std::optional<std::vector<std::uint8_t>> lire_octets(const ValeurRequete& valeur,
                                                     std::string_view nom);
// The same, and nothing unless exactly 16 bytes.
std::optional<std::array<std::uint8_t, 16>> lire_identifiant(const ValeurRequete& valeur,
                                                              std::string_view nom);

}  // namespace orvath::donnees
