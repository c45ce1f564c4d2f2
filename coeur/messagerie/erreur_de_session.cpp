#include "coeur/messagerie/erreur_de_session.hpp"

namespace orvath::coeur::messagerie {

ErreurDeSession erreur_de_scellement(protocole::EchecScellement echec) {
  if (echec == protocole::EchecScellement::SansSession) return {ErreurDeSession::SansSession{}};
  return {ErreurDeSession::Illisible{}};
}

ErreurDeSession erreur_d_ouverture(const protocole::EchecDOuverture& echec) {
  using Genre = protocole::EchecDOuverture::Genre;
  switch (echec.genre) {
    case Genre::ExpediteurInconnu:
      return {ErreurDeSession::ExpediteurInconnu{}};
    case Genre::Illisible:
      return {ErreurDeSession::Illisible{}};
    case Genre::SessionPerdue:
      return {ErreurDeSession::SessionPerdue{echec.identite, echec.appareil, echec.session}};
    case Genre::DejaRecu:
      return {ErreurDeSession::Doublon{}};
    case Genre::TropDeSauts:
      return {ErreurDeSession::HorsDOrdre{}};
  }
  return {ErreurDeSession::Illisible{}};
}

std::string texte_de_l_erreur(const ErreurDeSession& erreur) {
  struct Texte {
    std::string operator()(const ErreurDeSession::ExpediteurInconnu&) const {
      return "expéditeur inconnu";
    }
    std::string operator()(const ErreurDeSession::SansSession&) const {
      return "aucune session avec cet appareil";
    }
    std::string operator()(const ErreurDeSession::Illisible&) const { return "message illisible"; }
    std::string operator()(const ErreurDeSession::SessionPerdue&) const {
      return "session perdue avec cet appareil";
    }
    std::string operator()(const ErreurDeSession::Doublon&) const { return "message déjà reçu"; }
    std::string operator()(const ErreurDeSession::HorsDOrdre&) const {
      return "message trop en avance, gardé pour plus tard";
    }
    std::string operator()(const ErreurDeSession::Registre& r) const {
      return "registre des sessions : " + r.texte;
    }
    std::string operator()(const ErreurDeSession::Relais& r) const {
      return relais::texte_erreur_relais(r.erreur);
    }
    std::string operator()(const ErreurDeSession::Plateforme& p) const { return p.texte; }
  };
  return std::visit(Texte{}, erreur.genre);
}

}  // namespace orvath::coeur::messagerie
