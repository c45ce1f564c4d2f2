#include "coeur/app/messagerie/audience_story.hpp"

#include "donnees/foundation_json/ecriture_de_champs.hpp"
#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/objet_en_construction.hpp"

namespace orvath::coeur::messagerie {

pont::EntreesDeDomaine exporter_audience_story(const AudienceStory& audience) {
  pont::EntreesDeDomaine entrees;
  if (!audience.charge || !(audience.changed > aucune_date_de_changement)) return entrees;
  donnees::ObjetEnConstruction o(donnees::StrategieDate::SecondesDepuis2001, std::nullopt, 3);
  donnees::ecrire_champ_booleen(o, "all", !audience.numeros.has_value());
  if (!donnees::ecrire_champ_date(o, "changed", audience.changed)) return entrees;
  const std::vector<std::vector<std::uint8_t>> aucun;
  donnees::ecrire_champ_valeur(o, "numbers", donnees::liste_en_base64(audience.numeros.value_or(aucun)));
  auto octets = donnees::ecrire_valeur_octets(donnees::terminer_variante_structure(std::move(o)));
  if (octets) entrees.emplace("public", std::move(*octets));
  return entrees;
}

}  // namespace orvath::coeur::messagerie
