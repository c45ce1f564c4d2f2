#pragma once
// The commit of one cell of a note's table: when the cell's text input says
// its text is final, the screens send "notes.tableau" with the command
// "cellule" and do not wait for the answer.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "donnees/requete/valeur_requete.hpp"

namespace orvath::coeur::relais {

// The kinds of a text input's events; only the first one commits.
enum class GenreEvenementDeSaisie : std::uint8_t {
  Validee,
  Modifiee,
  Focalisee,
  Quittee,
};

struct CelluleDeTableau {
  std::string note;
  std::int64_t ligne = 0;
  std::int64_t rangee = 0;
  std::int64_t colonne = 0;
};

// The screens' fire-and-forget request: a name and its arguments.
using EnvoiSansReponse = std::function<void(std::string_view nom, donnees::ValeurRequete arguments)>;

// On a `Validee` event, sends "notes.tableau" with "id", "action"
// ("cellule"), "ligne", "rangee", "colonne" and "texte" (the input's
// current text), in that order. Other events send nothing.
void valider_cellule_de_tableau(const CelluleDeTableau& cellule, GenreEvenementDeSaisie evenement,
                                std::string_view texte, const EnvoiSansReponse& envoyer);

}  // namespace orvath::coeur::relais
