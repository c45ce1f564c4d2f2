#include "donnees/cles_publiques.hpp"

#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/objet_en_construction.hpp"

namespace orvath::donnees {

std::expected<ClesPubliques, ErreurJson> lire_cles_publiques(Valeur valeur,
                                                            StrategieDate strategie) {
  auto acces = acces_objet(std::move(valeur), strategie);
  if (!acces) return std::unexpected(acces.error());
  ClesPubliques cles;
  bool vus[3] = {false, false, false};
  while (auto cle = acces->membre_suivant()) {
    std::vector<std::uint8_t>* cible = nullptr;
    int rang = 0;
    if (*cle == "list") {
      cible = &cles.list;
    } else if (*cle == "classical") {
      cible = &cles.classical;
      rang = 1;
    } else if (*cle == "quantum") {
      cible = &cles.quantum;
      rang = 2;
    } else {
      acces->ignorer_en_attente();
      continue;
    }
    auto octets = champ_octets(*acces);
    if (!octets) return std::unexpected(octets.error());
    *cible = std::move(*octets);
    vus[rang] = true;
  }
  if (!vus[0]) return std::unexpected(erreur_champ_manquant("list"));
  if (!vus[1]) return std::unexpected(erreur_champ_manquant("classical"));
  if (!vus[2]) return std::unexpected(erreur_champ_manquant("quantum"));
  return cles;
}

Valeur ecrire_cles_publiques(const ClesPubliques& cles) {
  ObjetEnConstruction o(StrategieDate{}, std::nullopt, 3);
  ecrire_champ_octets(o, "list", cles.list);
  ecrire_champ_octets(o, "classical", cles.classical);
  ecrire_champ_octets(o, "quantum", cles.quantum);
  return terminer_variante_structure(std::move(o));
}

}  // namespace orvath::donnees
