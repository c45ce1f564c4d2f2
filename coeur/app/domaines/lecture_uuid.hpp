#pragma once

// The optional identifier field of the planner's records: null gives none,
// a UUID text in either case its 16 bytes, another text "UUID invalide :
// {texte}", another kind the type error with "un texte".

#include <expected>
#include <optional>
#include <utility>

#include "donnees/foundation_json/de.hpp"

namespace orvath::coeur::domaines {

inline std::expected<std::optional<donnees::OctetsUuid>, donnees::ErreurJson> champ_uuid_optionnel(
    donnees::AccesObjet& acces) {
  auto v = acces.prendre_en_attente();
  if (!v) return std::unexpected(std::move(v.error()));
  if (v->est_nul()) return std::optional<donnees::OctetsUuid>();
  auto u = donnees::uuid_de_valeur(std::move(*v), acces.strategie());
  if (!u) return std::unexpected(std::move(u.error()));
  return std::optional<donnees::OctetsUuid>(*u);
}

}  // namespace orvath::coeur::domaines
