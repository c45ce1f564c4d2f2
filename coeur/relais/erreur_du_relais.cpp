#include "coeur/relais/erreur_du_relais.hpp"

namespace orvath::coeur::relais {

std::string texte_erreur_relais(const ErreurDuRelais& erreur) {
  using enum GenreErreurDuRelais;
  switch (erreur.genre) {
    case NonReconnu:
      return "Le relais ne reconnaît pas cet appareil.";
    case Refuse:
      return "Le relais refuse.";
    case Introuvable:
      return "Introuvable (déjà utilisé ou expiré).";
    case TropDEssais:
      return "Trop d'essais : réessayez dans une minute.";
    case Invalide:
      return "Requête refusée : " + erreur.texte + ".";
    case Illisible:
      return "Réponse illisible du relais.";
    case Reseau:
      return "Relais injoignable : " + erreur.texte;
    case Horloge:
      return "L'heure de cet appareil est décalée : remettez-la à l'heure, puis réessayez.";
    case Conflit:
      return "Modifiée entre-temps sur un autre appareil.";
    case BoitePleine:
      return "La boîte de cet appareil est pleine : réessai plus tard.";
  }
  return "Réponse illisible du relais.";
}

std::string_view nom_du_genre(GenreErreurDuRelais genre) noexcept {
  using enum GenreErreurDuRelais;
  switch (genre) {
    case NonReconnu: return "NonReconnu";
    case Refuse: return "Refuse";
    case Introuvable: return "Introuvable";
    case TropDEssais: return "TropDEssais";
    case Invalide: return "Invalide";
    case Illisible: return "Illisible";
    case Reseau: return "Reseau";
    case Horloge: return "Horloge";
    case Conflit: return "Conflit";
    case BoitePleine: return "BoitePleine";
  }
  return "?";
}

std::string forme_de_journal(const ErreurDuRelais& erreur) {
  std::string sortie(nom_du_genre(erreur.genre));
  if (erreur.genre == GenreErreurDuRelais::Invalide || erreur.genre == GenreErreurDuRelais::Reseau) {
    sortie += "(\"";
    sortie += erreur.texte;
    sortie += "\")";
  }
  return sortie;
}

}  // namespace orvath::coeur::relais
