#include "coeur/etape_nouvelle.hpp"

#include "coeur/etat_du_maitre.hpp"
#include "donnees/requete/valeur_requete.hpp"

namespace orvath::coeur {

bool etape_nouvelle(CelluleDuMaitre& cellule, const donnees::ValeurRequete& arguments) {
  const donnees::ValeurRequete* etape = arguments.est_objet() ? arguments.trouver("etape") : nullptr;
  if (etape == nullptr || !etape->est_entier()) return true;
  const std::optional<std::int64_t> valeur = etape->comme_i64();
  if (!valeur) return true;  // an unsigned integer beyond the signed range
  auto etat = cellule.emprunter();
  if (*valeur <= etat->derniere_etape) return false;
  etat->derniere_etape = *valeur;
  return true;
}

}  // namespace orvath::coeur
