#include "coeur/compte/etat_du_compte.hpp"

#include "coeur/pont/pont.hpp"
#include "donnees/requete/valeur_requete.hpp"

namespace orvath::coeur::compte {

std::string_view nom_de_phase(PhaseDuCompte phase) noexcept {
  switch (phase) {
    case PhaseDuCompte::absent:
      return "absent";
    case PhaseDuCompte::ouverture:
      return "ouverture";
    case PhaseDuCompte::pret:
      return "pret";
    case PhaseDuCompte::erreur:
      return "erreur";
  }
  return "absent";
}

EtatDuCompte SuiviDuCompte::lire() const {
  std::lock_guard garde(verrou_);
  return etat_;
}

void SuiviDuCompte::commencer() {
  std::lock_guard garde(verrou_);
  etat_ = EtatDuCompte{PhaseDuCompte::ouverture, std::nullopt, std::nullopt};
}

void SuiviDuCompte::sans_compte() {
  std::lock_guard garde(verrou_);
  etat_ = EtatDuCompte{PhaseDuCompte::absent, std::nullopt, std::nullopt};
}

void SuiviDuCompte::bloquer(std::string probleme) {
  std::lock_guard garde(verrou_);
  etat_ = EtatDuCompte{PhaseDuCompte::erreur, std::move(probleme), std::nullopt};
}

void SuiviDuCompte::ouvrir(std::optional<std::string> erreur) {
  std::lock_guard garde(verrou_);
  etat_ = EtatDuCompte{PhaseDuCompte::pret, std::nullopt, std::move(erreur)};
}

std::string document_de_l_etat(const EtatDuCompte& etat) {
  donnees::ValeurRequete document = donnees::ValeurRequete::objet();
  document.inserer("phase", nom_de_phase(etat.phase));
  if (etat.probleme) document.inserer("probleme", *etat.probleme);
  if (etat.erreur) document.inserer("erreur", *etat.erreur);
  return donnees::ecrire_json_compact(document);
}

void inscrire_etat_du_compte(pont::Pont& pont, std::shared_ptr<const SuiviDuCompte> suivi) {
  pont.inscrire_famille(pont::Famille::Messagerie,
                        [suivi = std::move(suivi)](ContexteDuMaitre, const pont::RequeteDePont& requete)
                            -> boost::asio::awaitable<pont::ReponseDePont> {
                          if (requete.nom != "compte.etat") co_return pont::ReponseDePont::suivant();
                          co_return pont::ReponseDePont::reponse(document_de_l_etat(suivi->lire()));
                        });
}

}  // namespace orvath::coeur::compte
