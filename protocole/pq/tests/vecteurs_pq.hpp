#pragma once

// Reading the known-answer vector files for the post-quantum tests.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "donnees/requete/valeur_requete.hpp"

namespace orvath::protocole::pq::tests {

// The Wycheproof file `nom` of the vectors folder, or nothing when the
// folder is absent (the caller skips). A file that exists but does not read
// is a test failure.
std::optional<donnees::ValeurRequete> lire_vecteurs(std::string_view nom);

std::vector<std::uint8_t> depuis_hex(std::string_view hex);
std::string vers_hex(const std::uint8_t* octets, std::size_t n);

template <typename Octets>
std::string vers_hex(const Octets& o) {
  return vers_hex(reinterpret_cast<const std::uint8_t*>(o.data()), o.size());
}

// The member `cle` of a test case as bytes ("" when absent).
std::vector<std::uint8_t> octets_de(const donnees::ValeurRequete& cas, std::string_view cle);
std::string texte_de(const donnees::ValeurRequete& cas, std::string_view cle);
bool a_drapeau(const donnees::ValeurRequete& cas, std::string_view drapeau);

}  // namespace orvath::protocole::pq::tests
