#include "coeur/app/domaines/activite_des_notes.hpp"

#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/objet_en_construction.hpp"

namespace orvath::coeur::domaines {

using donnees::Valeur;

std::string_view nom_de_sorte(SorteDActivite sorte) noexcept {
  switch (sorte) {
    case SorteDActivite::Cree: return "cree";
    case SorteDActivite::Modifie: return "modifie";
    case SorteDActivite::Joint: return "joint";
    case SorteDActivite::Mentionne: return "mentionne";
  }
  return {};
}

std::expected<std::string, donnees::ErreurJson> texte_de_l_activite(
    std::span<const ActiviteDeNote> entrees) {
  Valeur::Liste liste;
  liste.reserve(entrees.size());
  for (const auto& e : entrees) {
    donnees::ObjetEnConstruction o(donnees::StrategieDate{}, std::nullopt, 5);
    donnees::ecrire_champ_texte(o, "n", e.note);
    donnees::ecrire_champ_entier(o, "q", e.quand);
    donnees::ecrire_champ_texte_optionnel(o, "a", e.auteur);
    donnees::ecrire_champ_texte(o, "k", nom_de_sorte(e.sorte));
    donnees::ecrire_champ_texte_optionnel(o, "d", e.detail);
    liste.push_back(donnees::terminer_variante_structure(std::move(o)));
  }
  Valeur::Objet haut;
  haut.push_back({donnees::Chaine("e"), Valeur(std::move(liste))});
  donnees::OptionsEcriture options;
  options.cles_triees = true;
  return donnees::ecrire_valeur_texte(Valeur(std::move(haut)), options);
}

void ecrire_activite_des_notes(donnees::Magasin& magasin, const std::filesystem::path& dossier,
                               std::span<const ActiviteDeNote> entrees) {
  auto texte = texte_de_l_activite(entrees);
  // Nothing here can fail to encode; were it to, the previous file stays.
  if (!texte) return;
  auto octets = std::span(reinterpret_cast<const std::uint8_t*>(texte->data()), texte->size());
  (void)magasin.ecrire_fichier(octets, dossier / "notes-activite.json", false);
}

}  // namespace orvath::coeur::domaines
