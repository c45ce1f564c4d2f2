#include "coeur/app/communautes/porte.hpp"

#include <utility>

#include "donnees/foundation_json/ecriture_de_champs.hpp"
#include "donnees/foundation_json/lecture_de_champs.hpp"
#include "donnees/foundation_json/base64.hpp"
#include "donnees/foundation_json/objet_en_construction.hpp"

namespace orvath::coeur::communautes {

using donnees::AccesObjet;
using donnees::ErreurJson;
using donnees::Valeur;

namespace {

std::expected<DefinitionDeTag, ErreurJson> lire_definition(AccesObjet& parent) {
  auto v = parent.prendre_en_attente();
  if (!v) return std::unexpected(std::move(v.error()));
  auto acces = donnees::acces_objet(std::move(*v), parent.strategie());
  if (!acces) return std::unexpected(std::move(acces.error()));
  DefinitionDeTag d;
  bool sigle = false, icone = false, couleur = false, sel = false;
  while (auto cle = acces->membre_suivant()) {
    if (*cle == "sigle") {
      ORVATH_LIRE_CHAMP(d.sigle, donnees::champ_texte(*acces));
      sigle = true;
    } else if (*cle == "icone") {
      ORVATH_LIRE_CHAMP(d.icone, donnees::champ_octets(*acces));
      icone = true;
    } else if (*cle == "couleur") {
      ORVATH_LIRE_CHAMP(d.couleur, donnees::champ_texte(*acces));
      couleur = true;
    } else if (*cle == "sel") {
      ORVATH_LIRE_CHAMP(d.sel, donnees::champ_octets(*acces));
      sel = true;
    } else {
      acces->ignorer_en_attente();
    }
  }
  if (auto manquant = donnees::premier_champ_manquant(
          {{"sigle", sigle}, {"icone", icone}, {"couleur", couleur}, {"sel", sel}})) {
    return std::unexpected(std::move(*manquant));
  }
  return d;
}

std::expected<std::vector<ClesDeTag>, ErreurJson> lire_cles(AccesObjet& parent) {
  auto v = parent.prendre_en_attente();
  if (!v) return std::unexpected(std::move(v.error()));
  if (!v->est_liste()) return std::unexpected(donnees::erreur_de_type(*v, "une liste"));
  std::vector<ClesDeTag> cles;
  cles.reserve(v->liste().size());
  for (Valeur& element : v->liste()) {
    auto acces = donnees::acces_objet(std::move(element), parent.strategie());
    if (!acces) return std::unexpected(std::move(acces.error()));
    ClesDeTag c;
    bool p256 = false, mldsa = false;
    while (auto cle = acces->membre_suivant()) {
      if (*cle == "p256") {
        ORVATH_LIRE_CHAMP(c.p256, donnees::champ_octets(*acces));
        p256 = true;
      } else if (*cle == "mldsa") {
        ORVATH_LIRE_CHAMP(c.mldsa, donnees::champ_octets(*acces));
        mldsa = true;
      } else {
        acces->ignorer_en_attente();
      }
    }
    if (auto manquant = donnees::premier_champ_manquant({{"p256", p256}, {"mldsa", mldsa}})) {
      return std::unexpected(std::move(*manquant));
    }
    cles.push_back(std::move(c));
  }
  return cles;
}

std::expected<std::vector<std::optional<std::string>>, ErreurJson> lire_places(AccesObjet& acces) {
  auto v = acces.prendre_en_attente();
  if (!v) return std::unexpected(std::move(v.error()));
  if (!v->est_liste()) return std::unexpected(donnees::erreur_de_type(*v, "une liste"));
  std::vector<std::optional<std::string>> places;
  places.reserve(v->liste().size());
  for (const Valeur& element : v->liste()) {
    if (element.est_nul()) {
      places.emplace_back();
    } else if (element.est_texte()) {
      places.emplace_back(std::string(element.texte()));
    } else {
      return std::unexpected(donnees::erreur_de_type(element, "un texte"));
    }
  }
  return places;
}

}  // namespace

std::expected<EnregistrementMessagerie, ErreurJson> lire_enregistrement_messagerie(
    AccesObjet& parent) {
  auto v = parent.prendre_en_attente();
  if (!v) return std::unexpected(std::move(v.error()));
  auto acces = donnees::acces_objet(std::move(*v), parent.strategie());
  if (!acces) return std::unexpected(std::move(acces.error()));
  EnregistrementMessagerie carte;
  while (auto cle = acces->membre_suivant()) {
    std::string nom(*cle);
    std::vector<std::uint8_t> octets;
    ORVATH_LIRE_CHAMP(octets, donnees::champ_octets(*acces));
    carte.insert_or_assign(std::move(nom), std::move(octets));
  }
  return carte;
}

std::expected<Porte, ErreurJson> lire_porte(AccesObjet& acces) {
  Porte p;
  bool community = false, is_public = false, definition = false, number = false, from = false,
       to = false, keys = false, attestations = false, signatures = false, places = false,
       proofs = false, requested_at = false;
  while (auto cle = acces.membre_suivant()) {
    if (*cle == "community") {
      ORVATH_LIRE_CHAMP(p.community, donnees::champ_octets(acces));
      community = true;
    } else if (*cle == "isPublic") {
      ORVATH_LIRE_CHAMP(p.is_public, donnees::champ_booleen(acces));
      is_public = true;
    } else if (*cle == "name") {
      ORVATH_LIRE_CHAMP(p.name, donnees::champ_texte_optionnel(acces));
    } else if (*cle == "definition") {
      ORVATH_LIRE_CHAMP(p.definition, lire_definition(acces));
      definition = true;
    } else if (*cle == "number") {
      ORVATH_LIRE_CHAMP(p.number, donnees::champ_entier_non_signe(acces));
      number = true;
    } else if (*cle == "from") {
      ORVATH_LIRE_CHAMP(p.from, donnees::champ_entier_non_signe(acces));
      from = true;
    } else if (*cle == "to") {
      ORVATH_LIRE_CHAMP(p.to, donnees::champ_entier_non_signe(acces));
      to = true;
    } else if (*cle == "keys") {
      ORVATH_LIRE_CHAMP(p.keys, lire_cles(acces));
      keys = true;
    } else if (*cle == "attestations") {
      ORVATH_LIRE_CHAMP(p.attestations, donnees::champ_liste_d_octets(acces));
      attestations = true;
    } else if (*cle == "signatures") {
      ORVATH_LIRE_CHAMP(p.signatures, donnees::champ_liste_d_octets(acces));
      signatures = true;
    } else if (*cle == "places") {
      ORVATH_LIRE_CHAMP(p.places, lire_places(acces));
      places = true;
    } else if (*cle == "proofs") {
      ORVATH_LIRE_CHAMP(p.proofs, lire_enregistrement_messagerie(acces));
      proofs = true;
    } else if (*cle == "requestedAt") {
      ORVATH_LIRE_CHAMP(p.requested_at, donnees::champ_entier_non_signe(acces));
      requested_at = true;
    } else {
      acces.ignorer_en_attente();
    }
  }
  if (auto manquant = donnees::premier_champ_manquant({{"community", community},
                                                      {"isPublic", is_public},
                                                      {"definition", definition},
                                                      {"number", number},
                                                      {"from", from},
                                                      {"to", to},
                                                      {"keys", keys},
                                                      {"attestations", attestations},
                                                      {"signatures", signatures},
                                                      {"places", places},
                                                      {"proofs", proofs},
                                                      {"requestedAt", requested_at}})) {
    return std::unexpected(std::move(*manquant));
  }
  return p;
}

Valeur ecrire_porte(const Porte& p) {
  using donnees::ObjetEnConstruction;
  const donnees::StrategieDate strategie{};
  ObjetEnConstruction o(strategie, std::nullopt, 13);
  donnees::ecrire_champ_octets(o, "community", p.community);
  donnees::ecrire_champ_booleen(o, "isPublic", p.is_public);
  donnees::ecrire_champ_texte_optionnel(o, "name", p.name);
  {
    ObjetEnConstruction d(strategie, std::nullopt, 4);
    donnees::ecrire_champ_texte(d, "sigle", p.definition.sigle);
    donnees::ecrire_champ_octets(d, "icone", p.definition.icone);
    donnees::ecrire_champ_texte(d, "couleur", p.definition.couleur);
    donnees::ecrire_champ_octets(d, "sel", p.definition.sel);
    donnees::ecrire_champ_valeur(o, "definition", donnees::terminer_variante_structure(std::move(d)));
  }
  donnees::ecrire_champ_entier(o, "number", static_cast<std::int64_t>(p.number));
  donnees::ecrire_champ_entier(o, "from", static_cast<std::int64_t>(p.from));
  donnees::ecrire_champ_entier(o, "to", static_cast<std::int64_t>(p.to));
  Valeur::Liste cles;
  cles.reserve(p.keys.size());
  for (const auto& c : p.keys) {
    ObjetEnConstruction k(strategie, std::nullopt, 2);
    donnees::ecrire_champ_octets(k, "p256", c.p256);
    donnees::ecrire_champ_octets(k, "mldsa", c.mldsa);
    cles.push_back(donnees::terminer_variante_structure(std::move(k)));
  }
  donnees::ecrire_champ_valeur(o, "keys", Valeur(std::move(cles)));
  donnees::ecrire_champ_valeur(o, "attestations", donnees::liste_en_base64(p.attestations));
  donnees::ecrire_champ_valeur(o, "signatures", donnees::liste_en_base64(p.signatures));
  Valeur::Liste places;
  places.reserve(p.places.size());
  for (const auto& place : p.places) places.push_back(place ? Valeur(*place) : Valeur());
  donnees::ecrire_champ_valeur(o, "places", Valeur(std::move(places)));
  Valeur::Objet preuves;
  for (const auto& [nom, octets] : p.proofs) {
    preuves.push_back(donnees::EntreeObjet{donnees::Chaine(nom), Valeur(donnees::encoder_base64(octets))});
  }
  donnees::ecrire_champ_valeur(o, "proofs", Valeur(std::move(preuves)));
  donnees::ecrire_champ_entier(o, "requestedAt", static_cast<std::int64_t>(p.requested_at));
  return donnees::terminer_variante_structure(std::move(o));
}

}  // namespace orvath::coeur::communautes
