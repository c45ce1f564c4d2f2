#include "coeur/app/messagerie/dictionnaires_du_fichier_messages.hpp"

#include <cstring>
#include <unordered_map>

#include "donnees/foundation_json/ecriture_de_champs.hpp"
#include "donnees/foundation_json/lecture_de_champs.hpp"
#include "donnees/foundation_json/objet_en_construction.hpp"

namespace orvath::coeur::messagerie {

using donnees::ErreurJson;
using donnees::OctetsUuid;
using donnees::StrategieDate;
using donnees::Valeur;

namespace {

struct HachageUuid {
  std::size_t operator()(const OctetsUuid& u) const noexcept {
    std::uint64_t a, b;
    std::memcpy(&a, u.data(), 8);
    std::memcpy(&b, u.data() + 8, 8);
    return static_cast<std::size_t>(a ^ (b * 0x9E3779B97F4A7C15ull));
  }
};

// One flat level keyed by identifiers; `valeur_de` reads each value.
template <typename T, typename Conversion>
std::expected<std::vector<std::pair<OctetsUuid, T>>, ErreurJson> lire_niveau(
    Valeur valeur, StrategieDate strategie, Conversion&& valeur_de) {
  if (!valeur.est_liste()) return std::unexpected(donnees::erreur_de_type(valeur, "une liste"));
  auto elements = valeur.liste();
  std::vector<std::pair<OctetsUuid, T>> paires;
  paires.reserve(elements.size() / 2);
  std::unordered_map<OctetsUuid, std::size_t, HachageUuid> index;
  for (std::size_t i = 0; i < elements.size(); i += 2) {
    auto cle = donnees::uuid_de_valeur(std::move(elements[i]));
    if (!cle) return std::unexpected(std::move(cle.error()));
    if (i + 1 >= elements.size()) {
      return std::unexpected(ErreurJson::lecture("dictionnaire à plat : une clé sans valeur"));
    }
    auto v = valeur_de(std::move(elements[i + 1]), strategie);
    if (!v) return std::unexpected(std::move(v.error()));
    auto [it, nouvelle] = index.try_emplace(*cle, paires.size());
    if (nouvelle) {
      paires.emplace_back(*cle, std::move(*v));
    } else {
      paires[it->second].second = std::move(*v);
    }
  }
  return paires;
}

std::expected<double, ErreurJson> date_de(Valeur v, StrategieDate s) {
  return donnees::lire_date(v, s);
}

std::expected<AccuseJusqua, ErreurJson> accuse_de(Valeur v, StrategieDate s) {
  auto acces = donnees::acces_objet(std::move(v), s);
  if (!acces) return std::unexpected(std::move(acces.error()));
  AccuseJusqua a;
  bool up_to = false, at = false;
  while (auto cle = acces->membre_suivant()) {
    if (*cle == "upTo") {
      ORVATH_LIRE_CHAMP(a.up_to, donnees::champ_date(*acces));
      up_to = true;
    } else if (*cle == "at") {
      ORVATH_LIRE_CHAMP(a.at, donnees::champ_date(*acces));
      at = true;
    } else {
      acces->ignorer_en_attente();
    }
  }
  if (auto m = donnees::premier_champ_manquant({{"upTo", up_to}, {"at", at}})) {
    return std::unexpected(std::move(*m));
  }
  return a;
}

std::expected<std::vector<AccuseJusqua>, ErreurJson> accuses_de(Valeur v, StrategieDate s) {
  if (!v.est_liste()) return std::unexpected(donnees::erreur_de_type(v, "une liste"));
  std::vector<AccuseJusqua> liste;
  liste.reserve(v.liste().size());
  for (Valeur& e : v.liste()) {
    auto a = accuse_de(std::move(e), s);
    if (!a) return std::unexpected(std::move(a.error()));
    liste.push_back(*a);
  }
  return liste;
}

std::expected<std::vector<std::pair<OctetsUuid, std::vector<AccuseJusqua>>>, ErreurJson>
accuses_par_uuid_de(Valeur v, StrategieDate s) {
  return lire_niveau<std::vector<AccuseJusqua>>(std::move(v), s, accuses_de);
}

std::expected<Valeur, ErreurJson> prendre(donnees::AccesObjet& acces) {
  return acces.prendre_en_attente();
}

// Writes a level: key texts and values from `en_valeur`.
template <typename T, typename Ecriture>
std::expected<Valeur, ErreurJson> ecrire_niveau(const std::vector<std::pair<OctetsUuid, T>>& paires,
                                                StrategieDate s, Ecriture&& en_valeur) {
  Valeur::Liste liste;
  liste.reserve(paires.size() * 2);
  for (const auto& [cle, valeur] : paires) {
    donnees::ecrire_cle_uuid(cle, liste);
    auto v = en_valeur(valeur, s);
    if (!v) return std::unexpected(std::move(v.error()));
    liste.push_back(std::move(*v));
  }
  return Valeur(std::move(liste));
}

std::expected<Valeur, ErreurJson> date_en_valeur(double d, StrategieDate s) {
  return donnees::date_en_valeur(s, d);
}

std::expected<Valeur, ErreurJson> accuses_en_valeur(const std::vector<AccuseJusqua>& accuses,
                                                    StrategieDate s) {
  Valeur::Liste liste;
  liste.reserve(accuses.size());
  for (const auto& a : accuses) {
    donnees::ObjetEnConstruction o(s, std::nullopt, 2);
    ORVATH_ESSAYER(donnees::ecrire_champ_date(o, "upTo", a.up_to));
    ORVATH_ESSAYER(donnees::ecrire_champ_date(o, "at", a.at));
    liste.push_back(donnees::terminer_variante_structure(std::move(o)));
  }
  return Valeur(std::move(liste));
}

std::expected<std::string, ErreurJson> texte_de(Valeur v, StrategieDate) {
  if (!v.est_texte()) return std::unexpected(donnees::erreur_de_type(v, "un texte"));
  return std::string(v.texte());
}

std::expected<std::vector<std::pair<OctetsUuid, std::string>>, ErreurJson> textes_par_uuid_de(Valeur v,
                                                                                            StrategieDate s) {
  return lire_niveau<std::string>(std::move(v), s, texte_de);
}

}  // namespace

std::expected<TextesParUuidImbriques, ErreurJson> lire_textes_par_uuid_imbriques(Valeur valeur,
                                                                                 StrategieDate strategie) {
  return lire_niveau<std::vector<std::pair<OctetsUuid, std::string>>>(std::move(valeur), strategie,
                                                                       textes_par_uuid_de);
}

Valeur textes_par_uuid_imbriques_en_valeur(const TextesParUuidImbriques& textes) {
  Valeur::Liste liste;
  liste.reserve(textes.size() * 2);
  for (const auto& [cle, interieur] : textes) {
    donnees::ecrire_cle_uuid(cle, liste);
    Valeur::Liste plate;
    plate.reserve(interieur.size() * 2);
    for (const auto& [personne, texte] : interieur) {
      donnees::ecrire_cle_uuid(personne, plate);
      plate.push_back(Valeur(texte));
    }
    liste.push_back(Valeur(std::move(plate)));
  }
  return Valeur(std::move(liste));
}

std::expected<DatesParUuid, ErreurJson> lire_dates_par_uuid(Valeur valeur,
                                                            StrategieDate strategie) {
  return lire_niveau<double>(std::move(valeur), strategie, date_de);
}

std::expected<DatesParUuidImbriquees, ErreurJson> lire_dates_par_uuid_imbriquees(
    Valeur valeur, StrategieDate strategie) {
  return lire_niveau<DatesParUuid>(std::move(valeur), strategie, lire_dates_par_uuid);
}

std::expected<DatesParUuidImbriquees, ErreurJson> lire_dates_par_uuid_imbriquees(
    donnees::AccesObjet& acces) {
  auto v = prendre(acces);
  if (!v) return std::unexpected(std::move(v.error()));
  return lire_dates_par_uuid_imbriquees(std::move(*v), acces.strategie());
}

std::expected<JournalDAccuses, ErreurJson> lire_journal_d_accuses(Valeur valeur,
                                                                  StrategieDate strategie) {
  return lire_niveau<std::vector<std::pair<OctetsUuid, std::vector<AccuseJusqua>>>>(
      std::move(valeur), strategie, accuses_par_uuid_de);
}

std::expected<JournalDAccuses, ErreurJson> lire_journal_d_accuses(donnees::AccesObjet& acces) {
  auto v = prendre(acces);
  if (!v) return std::unexpected(std::move(v.error()));
  return lire_journal_d_accuses(std::move(*v), acces.strategie());
}

std::expected<Valeur, ErreurJson> dates_par_uuid_en_valeur(const DatesParUuid& dates,
                                                           StrategieDate s) {
  return ecrire_niveau(dates, s, date_en_valeur);
}

std::expected<Valeur, ErreurJson> dates_par_uuid_imbriquees_en_valeur(
    const DatesParUuidImbriquees& dates, StrategieDate s) {
  return ecrire_niveau(dates, s, dates_par_uuid_en_valeur);
}

std::expected<Valeur, ErreurJson> journal_d_accuses_en_valeur(const JournalDAccuses& journal,
                                                              StrategieDate s) {
  return ecrire_niveau(journal, s, [](const auto& interieur, StrategieDate st) {
    return ecrire_niveau(interieur, st, accuses_en_valeur);
  });
}

}  // namespace orvath::coeur::messagerie
