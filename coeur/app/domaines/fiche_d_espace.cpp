#include "coeur/app/domaines/fiche_d_espace.hpp"

#include "donnees/foundation_json/ecriture_de_champs.hpp"
#include "donnees/foundation_json/lecture_de_champs.hpp"

namespace orvath::coeur::domaines {

using donnees::ErreurJson;
using donnees::ObjetEnConstruction;
using donnees::Valeur;

std::expected<void, ErreurJson> ecrire_champ_agenda(ObjetEnConstruction& fiche,
                                                    std::span<const AgendaEntree> entrees) {
  Valeur::Liste liste;
  liste.reserve(entrees.size());
  for (const auto& e : entrees) {
    ObjetEnConstruction o(fiche.strategie, std::nullopt, 8);
    donnees::ecrire_champ_uuid(o, "id", e.id);
    donnees::ecrire_champ_texte(o, "titre", e.titre);
    donnees::ecrire_champ_texte(o, "quand", e.quand);
    donnees::ecrire_champ_texte_optionnel(o, "lieu", e.lieu);
    donnees::inserer_uuid(o, "auteur", e.auteur);
    ORVATH_ESSAYER(donnees::ecrire_champ_date(o, "debut", e.debut));
    ORVATH_ESSAYER(donnees::ecrire_champ_date(o, "fin", e.fin));
    donnees::ecrire_champ_booleen(o, "journee", e.journee);
    liste.push_back(donnees::terminer_variante_structure(std::move(o)));
  }
  donnees::ecrire_champ_valeur(fiche, "agenda", Valeur(std::move(liste)));
  return {};
}

std::expected<void, ErreurJson> ecrire_champ_notes(ObjetEnConstruction& fiche,
                                                   std::span<const EntreeDeNote> notes) {
  auto liste = ecrire_resume_de_note(notes, fiche.strategie);
  if (!liste) return std::unexpected(std::move(liste.error()));
  donnees::ecrire_champ_valeur(fiche, "notes", std::move(*liste));
  return {};
}

std::expected<void, ErreurJson> ecrire_champ_personnes(ObjetEnConstruction& fiche,
                                                       std::span<const PersonneDeLEspace> personnes) {
  Valeur::Liste liste;
  liste.reserve(personnes.size());
  for (const auto& p : personnes) {
    ObjetEnConstruction o(fiche.strategie, std::nullopt, 3);
    donnees::ecrire_champ_uuid(o, "id", p.id);
    donnees::ecrire_champ_texte(o, "nom", p.nom);
    donnees::ecrire_champ_booleen(o, "moi", p.moi);
    liste.push_back(donnees::terminer_variante_structure(std::move(o)));
  }
  donnees::ecrire_champ_valeur(fiche, "personnes", Valeur(std::move(liste)));
  return {};
}

std::expected<void, ErreurJson> ecrire_champ_activite(ObjetEnConstruction& fiche,
                                                      std::span<const ActiviteDeLEspace> activites) {
  Valeur::Liste liste;
  liste.reserve(activites.size());
  for (const auto& a : activites) {
    ObjetEnConstruction o(fiche.strategie, std::nullopt, 4);
    donnees::ecrire_champ_texte(o, "texte", a.texte);
    donnees::ecrire_champ_texte(o, "age", a.age);
    ORVATH_ESSAYER(donnees::ecrire_champ_date(o, "date", a.date));
    donnees::inserer_uuid(o, "auteur", a.auteur);
    liste.push_back(donnees::terminer_variante_structure(std::move(o)));
  }
  donnees::ecrire_champ_valeur(fiche, "activite", Valeur(std::move(liste)));
  return {};
}

}  // namespace orvath::coeur::domaines
