#include "coeur/messagerie/garde_session_perdue.hpp"

#include <algorithm>

namespace orvath::coeur::messagerie {

namespace {

bool session_tenue(const protocole::EchecDOuverture& echec, const protocole::TableDeSessions& table,
                   const protocole::ReservePreCles& reserve) {
  protocole::Octets cle = echec.identite;
  cle.insert(cle.end(), echec.appareil.begin(), echec.appareil.end());
  if (const protocole::ListeDeSessions* liste = protocole::sessions_de(table, cle)) {
    const bool tenue = std::any_of(liste->begin(), liste->end(), [&echec](const auto& s) {
      return s.id == echec.session;
    });
    if (tenue) return true;
  }
  return std::any_of(reserve.ouvertures.begin(), reserve.ouvertures.end(),
                     [&echec](const auto& o) { return o.session == echec.session; });
}

}  // namespace

bool GardeSessionPerdue::doit_repondre(const protocole::EchecDOuverture& echec,
                                       const protocole::TableDeSessions& table,
                                       const protocole::ReservePreCles& reserve,
                                       double maintenant) {
  if (echec.genre != protocole::EchecDOuverture::Genre::SessionPerdue) return false;
  if (echec.identite.size() != 32 || echec.appareil.size() != 16) return false;
  if (!session_tenue(echec, table, reserve)) return false;
  protocole::Octets appareil = echec.identite;
  appareil.insert(appareil.end(), echec.appareil.begin(), echec.appareil.end());
  const auto trouve = dernieres_reponses_.find(appareil);
  if (trouve != dernieres_reponses_.end()) {
    // A clock that went back counts as inside the window.
    if (maintenant - trouve->second < fenetre_) return false;
    trouve->second = maintenant;
    return true;
  }
  if (dernieres_reponses_.size() >= appareils_max_) {
    std::erase_if(dernieres_reponses_,
                  [this, maintenant](const auto& e) { return maintenant - e.second >= fenetre_; });
    // Still full: every tracked device was answered within the window; a new
    // one waits rather than growing the table without bound.
    if (dernieres_reponses_.size() >= appareils_max_) return false;
  }
  dernieres_reponses_.emplace(std::move(appareil), maintenant);
  return true;
}

}  // namespace orvath::coeur::messagerie
