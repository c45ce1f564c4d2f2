#include "bureau/coeur/cache_des_requetes.hpp"

#include <algorithm>

namespace orvath::bureau {

std::string_view famille_de_requete(std::string_view nom) noexcept {
  const auto point = nom.find('.');
  return point == std::string_view::npos ? nom : nom.substr(0, point);
}

std::string CacheDesRequetes::cle(std::string_view nom, const donnees::ValeurRequete& arguments) {
  std::string k(nom);
  k.push_back('\0');
  k += donnees::ecrire_json_compact(arguments);
  return k;
}

void CacheDesRequetes::garder(std::string_view nom, const donnees::ValeurRequete& arguments,
                              donnees::ValeurRequete reponse, std::vector<std::string> sujets) {
  auto k = cle(nom, arguments);
  std::lock_guard garde(verrou_);
  entrees_.insert_or_assign(std::move(k), Entree{std::move(reponse), std::move(sujets), false});
}

std::optional<CacheDesRequetes::Entree> CacheDesRequetes::lire(
    std::string_view nom, const donnees::ValeurRequete& arguments) const {
  auto k = cle(nom, arguments);
  std::lock_guard garde(verrou_);
  auto it = entrees_.find(k);
  if (it == entrees_.end()) return std::nullopt;
  return it->second;
}

void CacheDesRequetes::perimer_le_sujet(std::string_view sujet) {
  std::lock_guard garde(verrou_);
  for (auto& [k, e] : entrees_) {
    if (std::find(e.sujets.begin(), e.sujets.end(), sujet) != e.sujets.end()) e.perime = true;
  }
}

void CacheDesRequetes::perimer_la_famille(std::string_view nom) {
  const auto famille = famille_de_requete(nom);
  std::lock_guard garde(verrou_);
  for (auto& [k, e] : entrees_) {
    const std::string_view nom_entree(k.data(), k.find('\0'));
    if (famille_de_requete(nom_entree) == famille) e.perime = true;
  }
}

}  // namespace orvath::bureau
