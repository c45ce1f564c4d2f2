#include "coeur/app/domaines/evenement.hpp"

#include <utility>

#include "donnees/foundation_json/ecriture_de_champs.hpp"
#include "donnees/foundation_json/lecture_de_champs.hpp"
#include "coeur/app/domaines/lecture_uuid.hpp"
#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/objet_en_construction.hpp"

namespace orvath::coeur::domaines {

using donnees::ErreurJson;
using donnees::Valeur;

std::expected<Evenement, ErreurJson> lire_evenement(Valeur valeur,
                                                    donnees::StrategieDate strategie) {
  auto acces = donnees::acces_objet(std::move(valeur), strategie);
  if (!acces) return std::unexpected(std::move(acces.error()));
  Evenement e;
  bool id = false, space = false, title = false, start = false, end = false, all_day = false,
       updated = false;
  while (auto cle = acces->membre_suivant()) {
    if (*cle == "id") {
      ORVATH_LIRE_CHAMP(e.id, donnees::champ_uuid(*acces));
      id = true;
    } else if (*cle == "space") {
      ORVATH_LIRE_CHAMP(e.space, donnees::champ_uuid(*acces));
      space = true;
    } else if (*cle == "title") {
      ORVATH_LIRE_CHAMP(e.title, donnees::champ_texte(*acces));
      title = true;
    } else if (*cle == "start") {
      ORVATH_LIRE_CHAMP(e.start, donnees::champ_date(*acces));
      start = true;
    } else if (*cle == "end") {
      ORVATH_LIRE_CHAMP(e.end, donnees::champ_date(*acces));
      end = true;
    } else if (*cle == "allDay") {
      ORVATH_LIRE_CHAMP(e.all_day, donnees::champ_booleen(*acces));
      all_day = true;
    } else if (*cle == "location") {
      ORVATH_LIRE_CHAMP(e.location, donnees::champ_texte_optionnel(*acces));
    } else if (*cle == "createdBy") {
      ORVATH_LIRE_CHAMP(e.created_by, champ_uuid_optionnel(*acces));
    } else if (*cle == "updated") {
      ORVATH_LIRE_CHAMP(e.updated, donnees::champ_date(*acces));
      updated = true;
    } else {
      acces->ignorer_en_attente();
    }
  }
  if (auto manquant = donnees::premier_champ_manquant({{"id", id},
                                                      {"space", space},
                                                      {"title", title},
                                                      {"start", start},
                                                      {"end", end},
                                                      {"allDay", all_day},
                                                      {"updated", updated}})) {
    return std::unexpected(std::move(*manquant));
  }
  return e;
}

std::expected<Valeur, ErreurJson> ecrire_evenement(donnees::StrategieDate strategie,
                                                   const Evenement& e) {
  donnees::ObjetEnConstruction o(strategie, std::nullopt, 9);
  donnees::ecrire_champ_uuid(o, "id", e.id);
  donnees::ecrire_champ_uuid(o, "space", e.space);
  donnees::ecrire_champ_texte(o, "title", e.title);
  ORVATH_ESSAYER(donnees::ecrire_champ_date(o, "start", e.start));
  ORVATH_ESSAYER(donnees::ecrire_champ_date(o, "end", e.end));
  donnees::ecrire_champ_booleen(o, "allDay", e.all_day);
  donnees::ecrire_champ_texte_optionnel(o, "location", e.location);
  donnees::inserer_uuid(o, "createdBy", e.created_by);
  ORVATH_ESSAYER(donnees::ecrire_champ_date(o, "updated", e.updated));
  return donnees::terminer_variante_structure(std::move(o));
}

}  // namespace orvath::coeur::domaines
