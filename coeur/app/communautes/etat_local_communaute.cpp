#include "coeur/app/communautes/etat_local_communaute.hpp"

#include "donnees/foundation_json/lecture_de_champs.hpp"
#include "donnees/foundation_json/base64.hpp"
#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/lecture.hpp"
#include "donnees/foundation_json/objet_en_construction.hpp"

namespace orvath::coeur::communautes {

using donnees::AccesObjet;
using donnees::ErreurJson;
using donnees::StrategieDate;
using donnees::Valeur;

namespace {

constexpr StrategieDate strategie_du_document = StrategieDate::MillisecondesDepuis1970;

// An object whose every value goes through `lire`, as (key, value) pairs
// in order, the first of a repeated key kept.
template <typename T, typename Lecteur>
std::expected<ParCle<T>, ErreurJson> lire_par_cle(Valeur valeur, StrategieDate strategie,
                                                  Lecteur&& lire) {
  auto acces = donnees::acces_objet(std::move(valeur), strategie);
  if (!acces) return std::unexpected(std::move(acces.error()));
  ParCle<T> paires;
  while (auto cle = acces->membre_suivant()) {
    std::string nom(*cle);
    auto v = acces->prendre_en_attente();
    if (!v) return std::unexpected(std::move(v.error()));
    auto lu = lire(std::move(*v), strategie);
    if (!lu) return std::unexpected(std::move(lu.error()));
    paires.emplace_back(std::move(nom), std::move(*lu));
  }
  return paires;
}

std::expected<std::vector<std::uint64_t>, ErreurJson> liste_non_signee(Valeur valeur,
                                                                       StrategieDate strategie) {
  auto entiers = donnees::champ_liste_d_entiers(std::move(valeur), strategie);
  if (!entiers) return std::unexpected(std::move(entiers.error()));
  return std::vector<std::uint64_t>(entiers->begin(), entiers->end());
}

std::expected<PersonneAffichee, ErreurJson> lire_personne(Valeur valeur, StrategieDate strategie) {
  auto acces = donnees::acces_objet(std::move(valeur), strategie);
  if (!acces) return std::unexpected(std::move(acces.error()));
  PersonneAffichee p;
  bool pseudo = false;
  while (auto cle = acces->membre_suivant()) {
    if (*cle == "pseudo") {
      ORVATH_LIRE_CHAMP(p.pseudo, donnees::champ_texte(*acces));
      pseudo = true;
    } else if (*cle == "photo") {
      auto v = acces->prendre_en_attente();
      if (!v) return std::unexpected(std::move(v.error()));
      if (v->est_nul()) {
        p.photo.reset();
      } else {
        ORVATH_LIRE_CHAMP(p.photo, donnees::champ_octets(std::move(*v), strategie));
      }
    } else {
      acces->ignorer_en_attente();
    }
  }
  if (auto manquant = donnees::premier_champ_manquant({{"pseudo", pseudo}})) {
    return std::unexpected(std::move(*manquant));
  }
  return p;
}

std::expected<std::vector<std::uint8_t>, ErreurJson> octets_de(Valeur valeur,
                                                               StrategieDate strategie) {
  return donnees::champ_octets(std::move(valeur), strategie);
}

// Takes the pending value; null gives none, anything else `lire`.
template <typename T, typename Lecteur>
std::expected<std::optional<T>, ErreurJson> optionnel(AccesObjet& acces, Lecteur&& lire) {
  auto v = acces.prendre_en_attente();
  if (!v) return std::unexpected(std::move(v.error()));
  if (v->est_nul()) return std::optional<T>();
  auto lu = lire(std::move(*v), acces.strategie());
  if (!lu) return std::unexpected(std::move(lu.error()));
  return std::optional<T>(std::move(*lu));
}

template <typename T, typename Lecteur>
std::expected<ParCle<T>, ErreurJson> champ_par_cle(AccesObjet& acces, Lecteur&& lire) {
  auto v = acces.prendre_en_attente();
  if (!v) return std::unexpected(std::move(v.error()));
  return lire_par_cle<T>(std::move(*v), acces.strategie(), std::forward<Lecteur>(lire));
}

std::expected<ParCle<std::uint64_t>, ErreurJson> entiers_par_cle(AccesObjet& acces) {
  auto paires = donnees::champ_dictionnaire_entiers(acces);
  if (!paires) return std::unexpected(std::move(paires.error()));
  ParCle<std::uint64_t> r;
  r.reserve(paires->size());
  for (auto& [cle, n] : *paires) r.emplace_back(std::move(cle), static_cast<std::uint64_t>(n));
  return r;
}

}  // namespace

std::expected<EtatLocalDeCommunaute, ErreurJson> lire_etat_local_communaute(
    std::span<const std::uint8_t> octets) {
  auto valeur = donnees::lire_valeur_octets(octets);
  if (!valeur) return std::unexpected(std::move(valeur.error()));
  auto acces = donnees::acces_objet(std::move(*valeur), strategie_du_document);
  if (!acces) return std::unexpected(std::move(acces.error()));
  EtatLocalDeCommunaute e;
  bool channels = false, privates = false, private_cursor = false, cursors = false,
       acknowledged = false, history_asked = false, history_received = false, writes = false;
  while (auto cle = acces->membre_suivant()) {
    if (*cle == "channels") {
      ORVATH_LIRE_CHAMP(e.channels,
                        champ_par_cle<std::vector<MessageScelle>>(*acces, lire_liste_messages_scelles));
      channels = true;
    } else if (*cle == "privates") {
      auto v = acces->prendre_en_attente();
      if (!v) return std::unexpected(std::move(v.error()));
      ORVATH_LIRE_CHAMP(e.privates, lire_messages_communaute(std::move(*v), strategie_du_document));
      privates = true;
    } else if (*cle == "privateCursor") {
      ORVATH_LIRE_CHAMP(e.private_cursor, donnees::champ_entier_non_signe(*acces));
      private_cursor = true;
    } else if (*cle == "cursors") {
      ORVATH_LIRE_CHAMP(e.cursors, entiers_par_cle(*acces));
      cursors = true;
    } else if (*cle == "acknowledged") {
      ORVATH_LIRE_CHAMP(e.acknowledged, entiers_par_cle(*acces));
      acknowledged = true;
    } else if (*cle == "historyAsked") {
      ORVATH_LIRE_CHAMP(e.history_asked, donnees::champ_booleen(*acces));
      history_asked = true;
    } else if (*cle == "historyReceived") {
      ORVATH_LIRE_CHAMP(e.history_received, donnees::champ_booleen(*acces));
      history_received = true;
    } else if (*cle == "writes") {
      ORVATH_LIRE_CHAMP(e.writes, champ_par_cle<std::vector<std::uint8_t>>(*acces, octets_de));
      writes = true;
    } else if (*cle == "person") {
      ORVATH_LIRE_CHAMP(e.person, optionnel<std::vector<std::uint8_t>>(*acces, octets_de));
    } else if (*cle == "persons") {
      ORVATH_LIRE_CHAMP(e.persons, (optionnel<ParCle<std::vector<std::uint8_t>>>(
                                       *acces, [](Valeur v, StrategieDate s) {
                                         return lire_par_cle<std::vector<std::uint8_t>>(
                                             std::move(v), s, octets_de);
                                       })));
    } else if (*cle == "people") {
      ORVATH_LIRE_CHAMP(e.people, (optionnel<ParCle<PersonneAffichee>>(
                                      *acces, [](Valeur v, StrategieDate s) {
                                        return lire_par_cle<PersonneAffichee>(std::move(v), s,
                                                                              lire_personne);
                                      })));
    } else if (*cle == "gaps") {
      ORVATH_LIRE_CHAMP(e.gaps, (optionnel<ParCle<std::vector<std::uint64_t>>>(
                                    *acces, [](Valeur v, StrategieDate s) {
                                      return lire_par_cle<std::vector<std::uint64_t>>(
                                          std::move(v), s, liste_non_signee);
                                    })));
    } else {
      acces->ignorer_en_attente();
    }
  }
  if (auto manquant = donnees::premier_champ_manquant({{"channels", channels},
                                                      {"privates", privates},
                                                      {"privateCursor", private_cursor},
                                                      {"cursors", cursors},
                                                      {"acknowledged", acknowledged},
                                                      {"historyAsked", history_asked},
                                                      {"historyReceived", history_received},
                                                      {"writes", writes}})) {
    return std::unexpected(std::move(*manquant));
  }
  return e;
}

namespace {

Valeur entiers_en_objet(const ParCle<std::uint64_t>& paires) {
  Valeur::Objet o;
  o.reserve(paires.size());
  for (const auto& [cle, n] : paires) {
    o.push_back(donnees::EntreeObjet{donnees::Chaine(cle), Valeur::entier(static_cast<std::int64_t>(n))});
  }
  return Valeur(std::move(o));
}

Valeur octets_en_objet(const ParCle<std::vector<std::uint8_t>>& paires) {
  Valeur::Objet o;
  o.reserve(paires.size());
  for (const auto& [cle, octets] : paires) {
    o.push_back(donnees::EntreeObjet{donnees::Chaine(cle), Valeur(donnees::encoder_base64(octets))});
  }
  return Valeur(std::move(o));
}

}  // namespace

std::expected<Valeur, ErreurJson> ecrire_etat_communaute(const EtatLocalDeCommunaute& e) {
  donnees::ObjetEnConstruction o(strategie_du_document, std::nullopt, 12);
  Valeur::Objet channels;
  channels.reserve(e.channels.size());
  for (const auto& [cle, messages] : e.channels) {
    auto liste = ecrire_liste_messages_scelles(strategie_du_document, messages);
    if (!liste) return std::unexpected(std::move(liste.error()));
    channels.push_back(donnees::EntreeObjet{donnees::Chaine(cle), std::move(*liste)});
  }
  donnees::ecrire_champ_valeur(o, "channels", Valeur(std::move(channels)));
  auto privates = ecrire_messages_par_cle(strategie_du_document, e.privates);
  if (!privates) return std::unexpected(std::move(privates.error()));
  donnees::ecrire_champ_valeur(o, "privates", std::move(*privates));
  donnees::ecrire_champ_entier(o, "privateCursor", static_cast<std::int64_t>(e.private_cursor));
  donnees::ecrire_champ_valeur(o, "cursors", entiers_en_objet(e.cursors));
  donnees::ecrire_champ_valeur(o, "acknowledged", entiers_en_objet(e.acknowledged));
  donnees::ecrire_champ_booleen(o, "historyAsked", e.history_asked);
  donnees::ecrire_champ_booleen(o, "historyReceived", e.history_received);
  donnees::ecrire_champ_valeur(o, "writes", octets_en_objet(e.writes));
  donnees::ecrire_champ_octets_optionnel(o, "person", e.person);
  if (e.persons) donnees::ecrire_champ_valeur(o, "persons", octets_en_objet(*e.persons));
  if (e.people) {
    Valeur::Objet people;
    people.reserve(e.people->size());
    for (const auto& [cle, p] : *e.people) {
      donnees::ObjetEnConstruction personne(strategie_du_document, std::nullopt, 2);
      donnees::ecrire_champ_texte(personne, "pseudo", p.pseudo);
      donnees::ecrire_champ_octets_optionnel(personne, "photo", p.photo);
      people.push_back(donnees::EntreeObjet{
          donnees::Chaine(cle), donnees::terminer_variante_structure(std::move(personne))});
    }
    donnees::ecrire_champ_valeur(o, "people", Valeur(std::move(people)));
  }
  if (e.gaps) {
    Valeur::Objet gaps;
    gaps.reserve(e.gaps->size());
    for (const auto& [cle, entiers] : *e.gaps) {
      Valeur::Liste liste;
      liste.reserve(entiers.size());
      for (std::uint64_t n : entiers) liste.push_back(Valeur::entier(static_cast<std::int64_t>(n)));
      gaps.push_back(donnees::EntreeObjet{donnees::Chaine(cle), Valeur(std::move(liste))});
    }
    donnees::ecrire_champ_valeur(o, "gaps", Valeur(std::move(gaps)));
  }
  return donnees::terminer_variante_structure(std::move(o));
}

}  // namespace orvath::coeur::communautes
