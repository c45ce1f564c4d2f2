#pragma once

// Small types of the dialect whose form is fixed by convention: role
// references, small text maps, flat dictionaries, and the check of nickname
// names.

#include <concepts>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "donnees/foundation_json/dates.hpp"
#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/erreur_json.hpp"
#include "donnees/foundation_json/valeur.hpp"

namespace orvath::donnees {

// The role number of a text "role:" followed by an optional '+' and at
// least one ASCII digit (leading zeros allowed), when that number is from 1
// to 10000; nothing for any other text ("role:", "role:0", "role:-3",
// "role:10001").
std::optional<std::int64_t> lire_reference_role(std::string_view texte);

// A small text map: an ordered list of (key, value) pairs, absent rather
// than empty, no key twice, no empty value.
using PetiteCarteTextes = std::optional<std::vector<std::pair<std::string, std::string>>>;

// Sets or removes one entry: the first pair with the key (compared as
// bytes) is removed; a non-empty value is then set in place of a remaining
// pair with that key, or appended; an empty result is absent.
PetiteCarteTextes definir_entree_texte(PetiteCarteTextes carte, std::string_view cle,
                                       std::string_view valeur);

// True when the name holds 1 to 40 characters, each a lowercase ASCII
// letter, an ASCII digit or '-'. Any non-ASCII character makes it invalid.
bool nom_de_pseudo_valide(std::string_view nom);

// A flat dictionary, whose keys are not texts, stored as one list: a key,
// its value, the next key, its value... Keys and values go through the
// given conversions (each taking a `Valeur` and the strategy, returning
// std::expected<T, ErreurJson>) with the list's strategy. A key read again
// keeps its first position and takes the later value. Failures: the type
// error with "une liste" for another kind; "dictionnaire à plat : une clé
// sans valeur" for an odd count; the first conversion error otherwise.
template <typename ConversionCle, typename ConversionValeur>
auto lire_dictionnaire_plat(Valeur valeur, StrategieDate strategie, ConversionCle&& cle_de,
                            ConversionValeur&& valeur_de)
    -> std::expected<
        std::vector<std::pair<typename std::invoke_result_t<ConversionCle, Valeur, StrategieDate>::value_type,
                              typename std::invoke_result_t<ConversionValeur, Valeur, StrategieDate>::value_type>>,
        ErreurJson> {
  using Cle = typename std::invoke_result_t<ConversionCle, Valeur, StrategieDate>::value_type;
  using Val = typename std::invoke_result_t<ConversionValeur, Valeur, StrategieDate>::value_type;
  if (!valeur.est_liste()) return std::unexpected(erreur_de_type(valeur, "une liste"));
  auto elements = valeur.liste();
  std::vector<std::pair<Cle, Val>> paires;
  paires.reserve(elements.size() / 2);
  // An index of the keys for long lists, where a linear search for each
  // key would grow with the square of the count.
  std::map<Cle, std::size_t> index;
  constexpr bool ordonnees = std::totally_ordered<Cle>;
  for (std::size_t i = 0; i < elements.size(); i += 2) {
    if (i + 1 >= elements.size()) {
      return std::unexpected(ErreurJson::lecture("dictionnaire à plat : une clé sans valeur"));
    }
    auto k = cle_de(std::move(elements[i]), strategie);
    if (!k) return std::unexpected(std::move(k.error()));
    auto v = valeur_de(std::move(elements[i + 1]), strategie);
    if (!v) return std::unexpected(std::move(v.error()));
    std::optional<std::size_t> deja;
    if constexpr (ordonnees) {
      if (auto it = index.find(*k); it != index.end()) deja = it->second;
    } else {
      for (std::size_t j = 0; j < paires.size(); ++j) {
        if (paires[j].first == *k) {
          deja = j;
          break;
        }
      }
    }
    if (deja) {
      paires[*deja].second = std::move(*v);
    } else {
      if constexpr (ordonnees) index.emplace(*k, paires.size());
      paires.emplace_back(std::move(*k), std::move(*v));
    }
  }
  return paires;
}

}  // namespace orvath::donnees
