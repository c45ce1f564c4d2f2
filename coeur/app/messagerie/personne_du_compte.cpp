#include "coeur/app/messagerie/personne_du_compte.hpp"

#include "coeur/app/commun/texte.hpp"
#include "donnees/foundation_json/base64.hpp"
#include "protocole/communaute.hpp"

namespace orvath::coeur::messagerie {

std::string nom_complet(const CarteDuCompte& carte) {
  const std::string_view prenom = commun::rogner_espaces(carte.firstName);
  const std::string_view nom = commun::rogner_espaces(carte.lastName);
  std::string complet(prenom);
  if (!nom.empty()) {
    if (!complet.empty()) complet += ' ';
    complet += nom;
  }
  return complet;
}

bool est_bloque_ou_exclu(const IndexDesIdentites& index, protocole::VueOctets cle) {
  const Octets c(cle.begin(), cle.end());
  if (!index.bloques.empty() && index.bloques.contains(c)) return true;
  return !index.exclus.empty() && index.exclus.contains(c);
}

void preparer_preuve_de_personne(ContexteMessagerie& c, const protocole::PaireDeSignature& personne) {
  if (c.preuve_de_personne) return;
  c.preuve_de_personne = protocole::attester_personne_messagerie(personne, c.etat.identite_propre());
  c.empreinte_de_personne = donnees::encoder_base64(personne.empreinte_publique());
  c.personne_annoncee.reset();
}

}  // namespace orvath::coeur::messagerie
