#pragma once

// Small pieces shared by the record readers of every layer: taking a field
// reader's result into a field, and the check of required fields in the
// record's declared order.

#include <cstdint>
#include <expected>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>

#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/erreur_json.hpp"

// Evaluates `expression` (a std::expected<T, ErreurJson>); on success moves
// the value into `cible`, on failure returns the error from the enclosing
// function, whose result must be a std::expected<_, ErreurJson>.
#define ORVATH_LIRE_CHAMP(cible, expression)                     \
  do {                                                           \
    auto orvath_resultat_ = (expression);                        \
    if (!orvath_resultat_)                                       \
      return std::unexpected(std::move(orvath_resultat_.error())); \
    (cible) = std::move(*orvath_resultat_);                      \
  } while (0)

// Returns the error of `expression` (a std::expected<void, ErreurJson>) from
// the enclosing function.
#define ORVATH_ESSAYER(expression)                               \
  do {                                                           \
    auto orvath_resultat_ = (expression);                        \
    if (!orvath_resultat_)                                       \
      return std::unexpected(std::move(orvath_resultat_.error())); \
  } while (0)

namespace orvath::donnees {

// An unsigned 64-bit field, read by the bit pattern of a signed integer: the
// readers of `lire_entier` accept (an `Entier` as it is, so -1 gives
// 2^64 - 1; a `NonSigne` only below 2^63; a finite whole real within the
// signed range), with its errors ("NonSigne(...) n'est pas un entier").
// This is how unsigned values above 2^63 - 1 travel in records.
inline std::expected<std::uint64_t, ErreurJson> lire_entier_non_signe(
    Valeur valeur, StrategieDate strategie = {}) {
  auto n = lire_entier(std::move(valeur), strategie);
  if (!n) return std::unexpected(std::move(n.error()));
  return static_cast<std::uint64_t>(*n);
}

// The pending value of `acces` read as above.
inline std::expected<std::uint64_t, ErreurJson> champ_entier_non_signe(
    AccesObjet& acces) {
  auto v = acces.prendre_en_attente();
  if (!v) return std::unexpected(std::move(v.error()));
  return lire_entier_non_signe(std::move(*v), acces.strategie());
}

// A required field of a record: its key and whether the reader saw it.
struct ChampRequis {
  std::string_view cle;
  bool present;
};

// "missing field `{cle}`" for the first field not seen, in the order given
// (the record's declared order); nothing when all were seen.
inline std::optional<ErreurJson> premier_champ_manquant(
    std::initializer_list<ChampRequis> champs) {
  for (const auto& c : champs) {
    if (!c.present) return erreur_champ_manquant(c.cle);
  }
  return std::nullopt;
}

}  // namespace orvath::donnees
