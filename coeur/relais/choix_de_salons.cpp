#include "coeur/relais/choix_de_salons.hpp"

namespace orvath::coeur::relais {

std::vector<ChoixDeSalon> choix_de_salons(const donnees::ValeurRequete& objet, std::string_view membre, bool diese) {
  std::vector<ChoixDeSalon> choix{{"", "Aucun"}};
  const auto* liste = objet.trouver(membre);
  if (!liste || !liste->est_tableau()) return choix;
  for (const auto& element : liste->elements()) {
    const auto* id = element.trouver("id");
    const auto* nom = element.trouver("nom");
    const std::string* id_texte = id ? id->comme_texte() : nullptr;
    const std::string* nom_texte = nom ? nom->comme_texte() : nullptr;
    std::string etiquette = nom_texte ? *nom_texte : std::string();
    if (diese) etiquette = "# " + etiquette;
    choix.push_back({id_texte ? *id_texte : std::string(), std::move(etiquette)});
  }
  return choix;
}

}  // namespace orvath::coeur::relais
