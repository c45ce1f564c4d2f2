#include "coeur/relais/valider_cellule_de_tableau.hpp"

namespace orvath::coeur::relais {

void valider_cellule_de_tableau(const CelluleDeTableau& cellule, GenreEvenementDeSaisie evenement,
                                std::string_view texte, const EnvoiSansReponse& envoyer) {
  if (evenement != GenreEvenementDeSaisie::Validee) return;
  donnees::ValeurRequete::Membres arguments;
  arguments.emplace_back("id", cellule.note);
  arguments.emplace_back("action", "cellule");
  arguments.emplace_back("ligne", cellule.ligne);
  arguments.emplace_back("rangee", cellule.rangee);
  arguments.emplace_back("colonne", cellule.colonne);
  arguments.emplace_back("texte", std::string(texte));
  envoyer("notes.tableau", donnees::ValeurRequete::objet_sans_doublon(std::move(arguments)));
}

}  // namespace orvath::coeur::relais
