#include "coeur/app/claude_code/service_du_maitre.hpp"

#include "coeur/app/claude_code/pont_claude.hpp"
#include "coeur/app/claude_code/traitant_sessions.hpp"
#include "coeur/etat_du_maitre.hpp"
#include "coeur/fil/taches_locales.hpp"
#include "coeur/pont/pont.hpp"

namespace orvath::coeur {

std::shared_ptr<EtatClaude> EtatClaude::creer(claude_code::ParametresDuService parametres) {
  auto service = std::make_shared<EtatClaude>(std::move(parametres));
  service->lier(service);
  return service;
}

}  // namespace orvath::coeur

namespace orvath::coeur::claude_code {

std::function<std::shared_ptr<coeur::EtatClaude>(const EntreesDeClaude&, const ContexteDuMaitre&)>
constructeur_du_service_claude(FournituresDeClaude fournitures) {
  return [fournitures = std::move(fournitures)](const EntreesDeClaude& entrees, const ContexteDuMaitre& contexte) {
    ParametresDuService p;
    p.dossier = entrees.dossier;
    p.magasin = entrees.magasin;
    p.reglages = fournitures.reglages;
    p.coffre = fournitures.coffre;
    p.horloge = fournitures.horloge;
    p.tirage = fournitures.tirage;
    p.signaler = [flux = contexte.flux] { signaler_sujet(flux, "claude"); };
    p.git = fournitures.git;
    p.decouverte = fournitures.decouverte;
    auto service = coeur::EtatClaude::creer(std::move(p));
    lancer_sur_fil_maitre(veille_claude(std::weak_ptr<ServiceClaude>(service), fournitures.periodes));
    return service;
  };
}

std::shared_ptr<ServiceClaude> service_claude_du_maitre(ContexteDuMaitre& contexte) {
  return etat_claude_du_maitre(contexte);
}

void inscrire_claude(pont::Pont& pont) {
  pont.inscrire_famille(pont::Famille::Claude, traitant_des_sessions([](ContexteDuMaitre& contexte) {
                          return std::shared_ptr<ServiceDesSessions>(service_claude_du_maitre(contexte));
                        }));
  pont.inscrire_famille(pont::Famille::Claude, traitant_claude(service_claude_du_maitre));
}

}  // namespace orvath::coeur::claude_code
