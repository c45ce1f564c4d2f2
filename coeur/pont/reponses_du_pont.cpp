#include "coeur/pont/reponses_du_pont.hpp"


#include <cstdint>

#include "coeur/pont/table_des_methodes.hpp"
#include "donnees/utf8.hpp"

namespace orvath::coeur::pont {
namespace {

std::string avec_nom(std::string_view debut, std::string_view nom) {
  std::string texte(debut);
  texte += nom;
  return texte;
}

}  // namespace

std::string reponse_erreur(std::string_view texte) {
  donnees::ValeurRequete::Membres membres;
  membres.emplace_back("erreur", donnees::ValeurRequete(donnees::utf8_avec_remplacement(texte)));
  return donnees::ecrire_json_compact(donnees::ValeurRequete::objet_sans_doublon(std::move(membres)));
}

std::string texte_fonction_inconnue(std::string_view nom) { return avec_nom("fonction inconnue : ", nom); }

std::string texte_fonction_pas_encore_servie(std::string_view nom) {
  return avec_nom("le cœur ne sert pas encore cette fonction : ", nom);
}

std::string texte_fonction_du_bureau(std::string_view nom) {
  return avec_nom("cette fonction est servie par le bureau, pas par le cœur : ", nom);
}

std::string texte_sans_compte(std::string_view nom) {
  return avec_nom("Le cœur n'a pas encore de compte : ", nom);
}

std::string verifier_methode(std::string_view nom) {
  if (dans_la_table_des_methodes(nom)) return reponse_erreur(texte_fonction_pas_encore_servie(nom));
  if (est_nom_du_bureau(nom)) return reponse_erreur(texte_fonction_du_bureau(nom));
  return reponse_erreur(texte_fonction_inconnue(nom));
}

std::string reponse_sans_compte(std::string_view nom) { return reponse_erreur(texte_sans_compte(nom)); }

donnees::ValeurRequete reponse_ok(donnees::ValeurRequete::Membres membres) {
  donnees::ValeurRequete objet = donnees::ValeurRequete::objet({{"ok", true}});
  for (auto& [cle, valeur] : membres) objet.inserer(std::move(cle), std::move(valeur));
  return objet;
}

donnees::ValeurRequete reponse_echec(std::string_view texte) {
  return donnees::ValeurRequete::objet({{"ok", false}, {"erreur", donnees::utf8_avec_remplacement(texte)}});
}

}  // namespace orvath::coeur::pont
