#include "coeur/app/quotidien/apercu_du_jour.hpp"

#include "donnees/foundation_json/ecriture_de_champs.hpp"
#include "donnees/foundation_json/lecture_de_champs.hpp"

namespace orvath::coeur::quotidien {

using donnees::ErreurJson;
using donnees::ObjetEnConstruction;
using donnees::Valeur;

std::expected<void, ErreurJson> ecrire_rendez_vous_du_jour(ObjetEnConstruction& reponse,
                                                           std::string_view cle,
                                                           std::span<const RendezVousDuJour> liste) {
  Valeur::Liste valeurs;
  valeurs.reserve(liste.size());
  for (const auto& r : liste) {
    ObjetEnConstruction o(reponse.strategie, std::nullopt, 9);
    donnees::ecrire_champ_texte(o, "titre", r.titre);
    donnees::ecrire_champ_texte(o, "heures", r.heures);
    donnees::ecrire_champ_texte(o, "quand", r.quand);
    donnees::ecrire_champ_texte_optionnel(o, "lieu", r.lieu);
    ORVATH_ESSAYER(donnees::ecrire_champ_reels_optionnels(o, "couleur", r.couleur));
    donnees::ecrire_champ_texte_optionnel(o, "partage", r.partage);
    donnees::ecrire_champ_booleen(o, "enCours", r.en_cours);
    ORVATH_ESSAYER(donnees::ecrire_champ_date(o, "debut", r.debut));
    ORVATH_ESSAYER(donnees::ecrire_champ_date(o, "fin", r.fin));
    valeurs.push_back(donnees::terminer_variante_structure(std::move(o)));
  }
  donnees::ecrire_champ_valeur(reponse, cle, Valeur(std::move(valeurs)));
  return {};
}

std::expected<void, ErreurJson> ecrire_element_de_courses(ObjetEnConstruction& reponse,
                                                          std::string_view cle,
                                                          std::span<const ElementDuJour> liste) {
  Valeur::Liste valeurs;
  valeurs.reserve(liste.size());
  for (const auto& e : liste) {
    ObjetEnConstruction o(reponse.strategie, std::nullopt, 15);
    donnees::ecrire_champ_uuid(o, "id", e.id);
    donnees::ecrire_champ_texte(o, "titre", e.titre);
    donnees::ecrire_champ_texte_optionnel(o, "echeance", e.echeance);
    donnees::ecrire_champ_texte(o, "espace", e.espace);
    donnees::ecrire_champ_booleen(o, "important", e.important);
    donnees::ecrire_champ_booleen(o, "fait", e.fait);
    donnees::ecrire_champ_booleen(o, "enRetard", e.en_retard);
    ORVATH_ESSAYER(donnees::ecrire_champ_date_optionnelle(o, "date", e.date));
    donnees::ecrire_champ_booleen(o, "heure", e.heure);
    donnees::ecrire_champ_uuid(o, "espaceId", e.espace_id);
    donnees::inserer_uuid(o, "pour", e.pour);
    donnees::ecrire_champ_texte_optionnel(o, "pourNom", e.pour_nom);
    donnees::inserer_uuid(o, "auteur", e.auteur);
    donnees::inserer_uuid(o, "prisPar", e.pris_par);
    donnees::ecrire_champ_texte_optionnel(o, "rayon", e.rayon);
    valeurs.push_back(donnees::terminer_variante_structure(std::move(o)));
  }
  donnees::ecrire_champ_valeur(reponse, cle, Valeur(std::move(valeurs)));
  return {};
}

Valeur liste_d_espaces(std::span<const EspaceDuJour> espaces, donnees::StrategieDate strategie) {
  Valeur::Liste valeurs;
  valeurs.reserve(espaces.size());
  for (const auto& e : espaces) {
    ObjetEnConstruction o(strategie, std::nullopt, 2);
    donnees::ecrire_champ_uuid(o, "id", e.id);
    donnees::ecrire_champ_texte(o, "nom", e.nom);
    valeurs.push_back(donnees::terminer_variante_structure(std::move(o)));
  }
  return Valeur(std::move(valeurs));
}

std::expected<void, ErreurJson> ecrire_espaces_du_jour(ObjetEnConstruction& reponse,
                                                       std::span<const EspaceDuJour> espaces) {
  donnees::ecrire_champ_valeur(reponse, "espaces", liste_d_espaces(espaces, reponse.strategie));
  return {};
}

std::expected<void, ErreurJson> ecrire_espaces_des_rappels(ObjetEnConstruction& reponse,
                                                           std::span<const EspaceDeRappels> espaces) {
  Valeur::Liste valeurs;
  valeurs.reserve(espaces.size());
  for (const auto& e : espaces) {
    ObjetEnConstruction o(reponse.strategie, std::nullopt, 4);
    donnees::ecrire_champ_uuid(o, "id", e.id);
    donnees::ecrire_champ_texte(o, "nom", e.nom);
    donnees::ecrire_champ_booleen(o, "personnel", e.personnel);
    donnees::ecrire_champ_valeur(o, "membres", liste_d_espaces(e.membres, reponse.strategie));
    valeurs.push_back(donnees::terminer_variante_structure(std::move(o)));
  }
  donnees::ecrire_champ_valeur(reponse, "espacesRappels", Valeur(std::move(valeurs)));
  return {};
}

}  // namespace orvath::coeur::quotidien
