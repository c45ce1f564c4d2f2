#pragma once
// Flat dictionaries of the engine's records: a list [key, value, key,
// value, …] read into an ordered map kept as a vector of pairs.

#include <expected>
#include <span>
#include <utility>
#include <vector>

#include "donnees/foundation_json/de.hpp"

namespace orvath::coeur::messagerie::a_plat {

inline donnees::ErreurJson cle_sans_valeur() {
  return donnees::ErreurJson::lecture("dictionnaire à plat : une clé sans valeur");
}

// The pairs of a flat list: a list of even length.
inline std::expected<std::span<donnees::Valeur>, donnees::ErreurJson> liste_plate(donnees::Valeur& valeur) {
  if (!valeur.est_liste()) return std::unexpected(donnees::erreur_de_type(valeur, "une liste"));
  if (valeur.liste().size() % 2 != 0) return std::unexpected(cle_sans_valeur());
  return valeur.liste();
}

// Puts (cle, valeur) in the map: a key already there keeps its place and
// takes the new value.
template <class K, class V>
void placer(std::vector<std::pair<K, V>>& carte, K cle, V valeur) {
  for (auto& [k, v] : carte) {
    if (k == cle) {
      v = std::move(valeur);
      return;
    }
  }
  carte.emplace_back(std::move(cle), std::move(valeur));
}

}  // namespace orvath::coeur::messagerie::a_plat
