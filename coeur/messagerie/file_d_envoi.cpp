#include "coeur/messagerie/file_d_envoi.hpp"

#include <cmath>
#include <string_view>

#include "donnees/foundation_json/ecriture_de_champs.hpp"
#include "coeur/messagerie/dictionnaire_a_plat.hpp"
#include "donnees/foundation_json/base64.hpp"
#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/lecture.hpp"
#include "donnees/foundation_json/objet_en_construction.hpp"

namespace orvath::coeur::messagerie::file_d_envoi {

using donnees::ErreurJson;
using donnees::ObjetEnConstruction;
using donnees::StrategieDate;
using donnees::Valeur;

namespace {

constexpr StrategieDate strategie = StrategieDate::SecondesDepuis2001;

std::expected<Valeur, ErreurJson> entree_en_valeur(const EnvoiEnAttente& e) {
  ObjetEnConstruction o(strategie, std::nullopt, 13);
  donnees::ecrire_champ_uuid(o, "id", e.id);
  donnees::inserer_uuid(o, "message", e.message);
  donnees::ecrire_champ_uuid(o, "conversation", e.conversation);
  donnees::ecrire_champ_octets(o, "content", e.contenu);
  donnees::ecrire_champ_booleen(o, "ownOnly", e.miens_seulement);
  donnees::ecrire_champ_booleen(o, "silent", e.silencieux);
  donnees::ecrire_champ_valeur(o, "reached", donnees::liste_en_base64(e.atteints));
  donnees::ecrire_champ_valeur(o, "dropped", donnees::liste_en_base64(e.abandonnes));
  donnees::ecrire_champ_booleen(o, "delivered", e.remis);
  donnees::ecrire_champ_entier(o, "attempts", static_cast<std::int64_t>(e.tentatives));
  if (auto fait = donnees::ecrire_champ_date(o, "next", e.prochain); !fait) return std::unexpected(fait.error());
  if (auto fait = donnees::ecrire_champ_date(o, "created", e.cree); !fait) return std::unexpected(fait.error());
  donnees::ecrire_champ_booleen_optionnel(o, "waitsOnFullMailbox", e.attend_boite_pleine);
  return donnees::terminer_variante_structure(std::move(o));
}

std::expected<protocole::Identifiant16, ErreurJson> lire_id(donnees::AccesObjet& acces) { return donnees::champ_uuid(acces); }

std::expected<EnvoiEnAttente, ErreurJson> lire_entree(Valeur valeur) {
  auto acces = donnees::acces_objet(std::move(valeur), strategie);
  if (!acces) return std::unexpected(acces.error());
  EnvoiEnAttente e;
  // Required keys in the record's declared order.
  constexpr std::string_view requises[] = {"id",      "conversation", "content",  "ownOnly", "silent", "reached",
                                           "dropped", "delivered",    "attempts", "next",    "created"};
  bool vues[std::size(requises)] = {};
  const auto noter = [&](std::string_view cle) {
    for (std::size_t i = 0; i < std::size(requises); ++i) {
      if (requises[i] == cle) vues[i] = true;
    }
  };
  while (auto cle = acces->membre_suivant()) {
    const std::string_view k = *cle;
    std::expected<void, ErreurJson> lu;
    const auto prendre = [&](auto&& resultat, auto& champ) {
      if (!resultat) {
        lu = std::unexpected(resultat.error());
      } else {
        champ = std::move(*resultat);
      }
    };
    if (k == "id") {
      prendre(lire_id(*acces), e.id);
    } else if (k == "message") {
      auto v = acces->prendre_en_attente();
      if (!v) return std::unexpected(v.error());
      if (!v->est_nul()) prendre(donnees::champ_uuid(std::move(*v), strategie), e.message);
    } else if (k == "conversation") {
      prendre(lire_id(*acces), e.conversation);
    } else if (k == "content") {
      prendre(donnees::champ_octets(*acces), e.contenu);
    } else if (k == "ownOnly") {
      prendre(donnees::champ_booleen(*acces), e.miens_seulement);
    } else if (k == "silent") {
      prendre(donnees::champ_booleen(*acces), e.silencieux);
    } else if (k == "reached") {
      prendre(donnees::champ_liste_d_octets(*acces), e.atteints);
    } else if (k == "dropped") {
      prendre(donnees::champ_liste_d_octets(*acces), e.abandonnes);
    } else if (k == "delivered") {
      prendre(donnees::champ_booleen(*acces), e.remis);
    } else if (k == "attempts") {
      auto n = donnees::champ_entier(*acces);
      if (!n) return std::unexpected(n.error());
      e.tentatives = static_cast<std::uint64_t>(*n);
    } else if (k == "next") {
      prendre(donnees::champ_date(*acces), e.prochain);
    } else if (k == "created") {
      prendre(donnees::champ_date(*acces), e.cree);
    } else if (k == "waitsOnFullMailbox") {
      prendre(donnees::champ_booleen_optionnel(*acces), e.attend_boite_pleine);
    } else {
      acces->ignorer_en_attente();
      continue;
    }
    if (!lu) return std::unexpected(lu.error());
    noter(k);
  }
  for (std::size_t i = 0; i < std::size(requises); ++i) {
    if (!vues[i]) return std::unexpected(donnees::erreur_champ_manquant(requises[i]));
  }
  return e;
}

}  // namespace

std::expected<std::vector<std::uint8_t>, ErreurJson> encoder_file_d_envoi(
    std::span<const EnvoiEnAttente> entrees, const std::optional<PleinesDepuis>& pleines_depuis) {
  Valeur::Liste liste;
  liste.reserve(entrees.size());
  for (const EnvoiEnAttente& e : entrees) {
    auto v = entree_en_valeur(e);
    if (!v) return std::unexpected(v.error());
    liste.push_back(std::move(*v));
  }
  ObjetEnConstruction racine(strategie, std::nullopt, 2);
  donnees::ecrire_champ_valeur(racine, "entries", Valeur(std::move(liste)));
  if (pleines_depuis) {
    Valeur::Liste plate;
    plate.reserve(2 * pleines_depuis->size());
    for (const auto& [appareil, date] : *pleines_depuis) {
      auto d = donnees::date_en_valeur(strategie, date);
      if (!d) return std::unexpected(d.error());
      donnees::ajouter_element_octets(plate, appareil);
      plate.push_back(std::move(*d));
    }
    donnees::ecrire_champ_valeur(racine, "fullSince", Valeur(std::move(plate)));
  }
  return donnees::ecrire_valeur_octets(donnees::terminer_variante_structure(std::move(racine)));
}

std::expected<ContenuDeLaFile, ErreurJson> lire_file_d_envoi(std::span<const std::uint8_t> octets) {
  auto valeur = donnees::lire_valeur_octets(octets);
  if (!valeur) return std::unexpected(valeur.error());
  auto acces = donnees::acces_objet(std::move(*valeur), strategie);
  if (!acces) return std::unexpected(acces.error());
  ContenuDeLaFile contenu;
  bool entrees_vues = false;
  while (auto cle = acces->membre_suivant()) {
    if (*cle == "entries") {
      auto v = acces->prendre_en_attente();
      if (!v) return std::unexpected(v.error());
      if (!v->est_liste()) return std::unexpected(donnees::erreur_de_type(*v, "une liste"));
      for (Valeur& element : v->liste()) {
        auto e = lire_entree(std::move(element));
        if (!e) return std::unexpected(e.error());
        contenu.entrees.push_back(std::move(*e));
      }
      entrees_vues = true;
    } else if (*cle == "fullSince") {
      auto v = acces->prendre_en_attente();
      if (!v) return std::unexpected(v.error());
      if (v->est_nul()) continue;
      auto plate = a_plat::liste_plate(*v);
      if (!plate) return std::unexpected(plate.error());
      PleinesDepuis pleines;
      for (std::size_t i = 0; i < plate->size(); i += 2) {
        auto appareil = donnees::champ_octets(std::move((*plate)[i]), strategie);
        if (!appareil) return std::unexpected(appareil.error());
        auto date = donnees::lire_date((*plate)[i + 1], strategie);
        if (!date) return std::unexpected(date.error());
        pleines.emplace_back(std::move(*appareil), *date);
      }
      contenu.pleines_depuis = std::move(pleines);
    } else {
      acces->ignorer_en_attente();
    }
  }
  if (!entrees_vues) return std::unexpected(donnees::erreur_champ_manquant("entries"));
  return contenu;
}

}  // namespace orvath::coeur::messagerie::file_d_envoi
