#include "coeur/app/messagerie/personnalisation_contact.hpp"

#include "donnees/foundation_json/ecriture_de_champs.hpp"
#include "donnees/foundation_json/lecture_de_champs.hpp"
#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/objet_en_construction.hpp"

namespace orvath::coeur::messagerie {

using donnees::ErreurJson;
using donnees::StrategieDate;
using donnees::Valeur;

namespace {

std::expected<std::optional<std::vector<std::uint8_t>>, ErreurJson> champ_octets_optionnel(
    donnees::AccesObjet& acces) {
  auto v = acces.prendre_en_attente();
  if (!v) return std::unexpected(std::move(v.error()));
  if (v->est_nul()) return std::nullopt;
  auto octets = donnees::champ_octets(std::move(*v), acces.strategie());
  if (!octets) return std::unexpected(std::move(octets.error()));
  return std::optional(std::move(*octets));
}

}  // namespace

std::expected<PersonnalisationContact, ErreurJson> lire_personnalisation(Valeur valeur,
                                                                         StrategieDate strategie) {
  auto acces = donnees::acces_objet(std::move(valeur), strategie);
  if (!acces) return std::unexpected(std::move(acces.error()));
  PersonnalisationContact p;
  bool user = false;
  while (auto cle = acces->membre_suivant()) {
    if (*cle == "user") {
      ORVATH_LIRE_CHAMP(p.user, donnees::champ_uuid(*acces));
      user = true;
    } else if (*cle == "name") {
      ORVATH_LIRE_CHAMP(p.name, donnees::champ_texte_optionnel(*acces));
    } else if (*cle == "photo") {
      ORVATH_LIRE_CHAMP(p.photo, champ_octets_optionnel(*acces));
    } else {
      acces->ignorer_en_attente();
    }
  }
  if (auto m = donnees::premier_champ_manquant({{"user", user}})) return std::unexpected(std::move(*m));
  return p;
}

Valeur ecrire_personnalisation(const PersonnalisationContact& p, StrategieDate strategie) {
  donnees::ObjetEnConstruction o(strategie, std::nullopt, 3);
  donnees::ecrire_champ_uuid(o, "user", p.user);
  donnees::ecrire_champ_texte_optionnel(o, "name", p.name);
  donnees::ecrire_champ_octets_optionnel(o, "photo", p.photo);
  return donnees::terminer_variante_structure(std::move(o));
}

}  // namespace orvath::coeur::messagerie
