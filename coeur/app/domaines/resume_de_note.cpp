#include "coeur/app/domaines/resume_de_note.hpp"

#include "donnees/foundation_json/ecriture_de_champs.hpp"
#include "donnees/foundation_json/lecture_de_champs.hpp"
#include "donnees/foundation_json/objet_en_construction.hpp"

namespace orvath::coeur::domaines {

using donnees::Valeur;

std::expected<Valeur, donnees::ErreurJson> ecrire_resume_de_note(
    std::span<const EntreeDeNote> entrees, donnees::StrategieDate strategie) {
  Valeur::Liste liste;
  liste.reserve(entrees.size());
  for (const auto& e : entrees) {
    donnees::ObjetEnConstruction o(strategie, std::nullopt, 14);
    donnees::ecrire_champ_texte(o, "id", e.id);
    donnees::ecrire_champ_texte(o, "texte", e.texte);
    ORVATH_ESSAYER(donnees::ecrire_champ_date(o, "date", e.date));
    donnees::ecrire_champ_texte(o, "age", e.age);
    donnees::ecrire_champ_booleen(o, "epinglee", e.epinglee);
    donnees::inserer_uuid(o, "espace", e.espace);
    donnees::ecrire_champ_texte(o, "titre", e.titre);
    donnees::ecrire_champ_texte(o, "apercu", e.apercu);
    donnees::ecrire_champ_valeur(o, "etiquettes", donnees::ecrire_liste_de_textes(e.etiquettes));
    donnees::ecrire_champ_entier(o, "tachesFaites", static_cast<std::int64_t>(e.taches_faites));
    donnees::ecrire_champ_entier(o, "taches", static_cast<std::int64_t>(e.taches));
    donnees::ecrire_champ_entier(o, "pieces", static_cast<std::int64_t>(e.pieces));
    donnees::ecrire_champ_texte_optionnel(o, "couleur", e.couleur);
    donnees::ecrire_champ_texte_optionnel(o, "dossier", e.dossier);
    liste.push_back(donnees::terminer_variante_structure(std::move(o)));
  }
  return Valeur(std::move(liste));
}

}  // namespace orvath::coeur::domaines
