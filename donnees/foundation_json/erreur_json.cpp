#include "donnees/foundation_json/erreur_json.hpp"

namespace orvath::donnees {

std::string ErreurJson::affichage() const {
  switch (genre_) {
    case Genre::NombreInvalide:
      return "nombre invalide (NaN ou infini)";
    case Genre::Ecriture:
      return "écriture JSON : " + message_;
    case Genre::Lecture:
      break;
  }
  return "lecture JSON : " + message_;
}

}  // namespace orvath::donnees
