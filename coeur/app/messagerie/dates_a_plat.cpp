#include "coeur/app/messagerie/dates_a_plat.hpp"

#include <utility>

#include "donnees/foundation_json/dates.hpp"

namespace orvath::coeur::messagerie {

using donnees::ErreurJson;
using donnees::Valeur;

namespace {

template <typename Carte, typename ConversionCle>
std::expected<Carte, ErreurJson> lire_dates(donnees::AccesObjet& acces, ConversionCle&& cle_de) {
  auto valeur = acces.prendre_en_attente();
  if (!valeur) return std::unexpected(std::move(valeur.error()));
  if (!valeur->est_liste()) return std::unexpected(donnees::erreur_de_type(*valeur, "une liste"));
  auto elements = valeur->liste();
  Carte carte;
  carte.reserve(elements.size() / 2);
  for (std::size_t i = 0; i < elements.size(); i += 2) {
    auto cle = cle_de(std::move(elements[i]), acces.strategie());
    if (!cle) return std::unexpected(std::move(cle.error()));
    if (i + 1 >= elements.size()) {
      return std::unexpected(ErreurJson::lecture("dictionnaire à plat : une clé sans valeur"));
    }
    auto date = donnees::lire_date(elements[i + 1], acces.strategie());
    if (!date) return std::unexpected(std::move(date.error()));
    carte.insert_or_assign(std::move(*cle), *date);
  }
  return carte;
}

std::expected<std::string, ErreurJson> cle_en_octets(Valeur v, donnees::StrategieDate s) {
  auto octets = donnees::champ_octets(std::move(v), s);
  if (!octets) return std::unexpected(std::move(octets.error()));
  return std::string(octets->begin(), octets->end());
}

}  // namespace

std::expected<DatesParCle, ErreurJson> lire_dates_par_cle(donnees::AccesObjet& acces) {
  return lire_dates<DatesParCle>(acces, cle_en_octets);
}

std::expected<DatesParRang, ErreurJson> lire_dates_par_rang(donnees::AccesObjet& acces) {
  return lire_dates<DatesParRang>(acces, [](Valeur v, donnees::StrategieDate s) {
    return donnees::lire_entier(std::move(v), s);
  });
}

}  // namespace orvath::coeur::messagerie
