#include "donnees/foundation_json/types.hpp"

#include <charconv>

namespace orvath::donnees {

std::optional<std::int64_t> lire_reference_role(std::string_view texte) {
  constexpr std::string_view prefixe = "role:";
  if (!texte.starts_with(prefixe)) return std::nullopt;
  std::string_view reste = texte.substr(prefixe.size());
  if (!reste.empty() && reste.front() == '+') reste.remove_prefix(1);
  if (reste.empty()) return std::nullopt;
  for (char c : reste) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::int64_t n = 0;
  auto r = std::from_chars(reste.data(), reste.data() + reste.size(), n);
  if (r.ec != std::errc{} || r.ptr != reste.data() + reste.size()) return std::nullopt;
  if (n < 1 || n > 10000) return std::nullopt;
  return n;
}

PetiteCarteTextes definir_entree_texte(PetiteCarteTextes carte, std::string_view cle,
                                       std::string_view valeur) {
  auto paires = carte ? std::move(*carte) : std::vector<std::pair<std::string, std::string>>{};
  for (auto it = paires.begin(); it != paires.end(); ++it) {
    if (it->first == cle) {
      paires.erase(it);
      break;
    }
  }
  if (!valeur.empty()) {
    bool remplace = false;
    for (auto& [k, v] : paires) {
      if (k == cle) {
        v = std::string(valeur);
        remplace = true;
        break;
      }
    }
    if (!remplace) paires.emplace_back(std::string(cle), std::string(valeur));
  }
  if (paires.empty()) return std::nullopt;
  return paires;
}

bool nom_de_pseudo_valide(std::string_view nom) {
  // Every allowed character is one ASCII byte, so counting bytes counts
  // characters whenever the name can be valid.
  if (nom.empty() || nom.size() > 40) return false;
  for (char c : nom) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  }
  return true;
}

}  // namespace orvath::donnees
