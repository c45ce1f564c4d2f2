#include "coeur/pont/reponses_du_pont.hpp"

#include <unicode/utf8.h>

#include <cstdint>

#include "coeur/pont/table_des_methodes.hpp"

namespace orvath::coeur::pont {
namespace {

// Each invalid UTF-8 sequence becomes U+FFFD; a valid text is copied as is.
std::string utf8_sans_faute(std::string_view texte) {
  const auto* octets = reinterpret_cast<const std::uint8_t*>(texte.data());
  const auto longueur = static_cast<std::int32_t>(texte.size());
  std::string sortie;
  sortie.reserve(texte.size());
  std::int32_t i = 0;
  while (i < longueur) {
    const std::int32_t debut = i;
    UChar32 c;
    U8_NEXT(octets, i, longueur, c);
    if (c < 0) {
      sortie += "\xEF\xBF\xBD";
    } else {
      sortie.append(texte.substr(static_cast<std::size_t>(debut), static_cast<std::size_t>(i - debut)));
    }
  }
  return sortie;
}

std::string avec_nom(std::string_view debut, std::string_view nom) {
  std::string texte(debut);
  texte += nom;
  return texte;
}

}  // namespace

std::string reponse_erreur(std::string_view texte) {
  donnees::ValeurRequete::Membres membres;
  membres.emplace_back("erreur", donnees::ValeurRequete(utf8_sans_faute(texte)));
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
  return donnees::ValeurRequete::objet({{"ok", false}, {"erreur", utf8_sans_faute(texte)}});
}

}  // namespace orvath::coeur::pont
