#include "coeur/app/domaines/rappel.hpp"

#include <utility>

#include "donnees/foundation_json/ecriture_de_champs.hpp"
#include "donnees/foundation_json/lecture_de_champs.hpp"
#include "coeur/app/domaines/lecture_uuid.hpp"
#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/objet_en_construction.hpp"

namespace orvath::coeur::domaines {

using donnees::ErreurJson;
using donnees::Valeur;

std::expected<Rappel, ErreurJson> lire_rappel(Valeur valeur, donnees::StrategieDate strategie) {
  auto acces = donnees::acces_objet(std::move(valeur), strategie);
  if (!acces) return std::unexpected(std::move(acces.error()));
  Rappel r;
  bool id = false, space = false, title = false, has_time = false, important = false,
       done = false, updated = false;
  while (auto cle = acces->membre_suivant()) {
    if (*cle == "id") {
      ORVATH_LIRE_CHAMP(r.id, donnees::champ_uuid(*acces));
      id = true;
    } else if (*cle == "space") {
      ORVATH_LIRE_CHAMP(r.space, donnees::champ_uuid(*acces));
      space = true;
    } else if (*cle == "title") {
      ORVATH_LIRE_CHAMP(r.title, donnees::champ_texte(*acces));
      title = true;
    } else if (*cle == "due") {
      ORVATH_LIRE_CHAMP(r.due, donnees::champ_date_optionnelle(*acces));
    } else if (*cle == "hasTime") {
      ORVATH_LIRE_CHAMP(r.has_time, donnees::champ_booleen(*acces));
      has_time = true;
    } else if (*cle == "important") {
      ORVATH_LIRE_CHAMP(r.important, donnees::champ_booleen(*acces));
      important = true;
    } else if (*cle == "done") {
      ORVATH_LIRE_CHAMP(r.done, donnees::champ_booleen(*acces));
      done = true;
    } else if (*cle == "doneAt") {
      ORVATH_LIRE_CHAMP(r.done_at, donnees::champ_date_optionnelle(*acces));
    } else if (*cle == "doneBy") {
      ORVATH_LIRE_CHAMP(r.done_by, champ_uuid_optionnel(*acces));
    } else if (*cle == "createdBy") {
      ORVATH_LIRE_CHAMP(r.created_by, champ_uuid_optionnel(*acces));
    } else if (*cle == "assignee") {
      ORVATH_LIRE_CHAMP(r.assignee, champ_uuid_optionnel(*acces));
    } else if (*cle == "updated") {
      ORVATH_LIRE_CHAMP(r.updated, donnees::champ_date(*acces));
      updated = true;
    } else if (*cle == "list") {
      ORVATH_LIRE_CHAMP(r.list, donnees::champ_texte_optionnel(*acces));
    } else {
      acces->ignorer_en_attente();
    }
  }
  if (auto manquant = donnees::premier_champ_manquant({{"id", id},
                                                      {"space", space},
                                                      {"title", title},
                                                      {"hasTime", has_time},
                                                      {"important", important},
                                                      {"done", done},
                                                      {"updated", updated}})) {
    return std::unexpected(std::move(*manquant));
  }
  return r;
}

std::expected<Valeur, ErreurJson> ecrire_rappel(donnees::StrategieDate strategie, const Rappel& r) {
  donnees::ObjetEnConstruction o(strategie, std::nullopt, 13);
  donnees::ecrire_champ_uuid(o, "id", r.id);
  donnees::ecrire_champ_uuid(o, "space", r.space);
  donnees::ecrire_champ_texte(o, "title", r.title);
  ORVATH_ESSAYER(donnees::ecrire_champ_date_optionnelle(o, "due", r.due));
  donnees::ecrire_champ_booleen(o, "hasTime", r.has_time);
  donnees::ecrire_champ_booleen(o, "important", r.important);
  donnees::ecrire_champ_booleen(o, "done", r.done);
  ORVATH_ESSAYER(donnees::ecrire_champ_date_optionnelle(o, "doneAt", r.done_at));
  donnees::inserer_uuid(o, "doneBy", r.done_by);
  donnees::inserer_uuid(o, "createdBy", r.created_by);
  donnees::inserer_uuid(o, "assignee", r.assignee);
  ORVATH_ESSAYER(donnees::ecrire_champ_date(o, "updated", r.updated));
  donnees::ecrire_champ_texte_optionnel(o, "list", r.list);
  return donnees::terminer_variante_structure(std::move(o));
}

}  // namespace orvath::coeur::domaines
