#include "coeur/app/domaines/agenda.hpp"

#include <algorithm>
#include <string>

#include "donnees/foundation_json/ecriture_de_champs.hpp"
#include "donnees/foundation_json/lecture_de_champs.hpp"
#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/lecture.hpp"
#include "donnees/foundation_json/types.hpp"

namespace orvath::coeur::domaines {

using donnees::ErreurJson;
using donnees::StrategieDate;
using donnees::Valeur;

namespace {

constexpr StrategieDate strategie_du_fichier = StrategieDate::MillisecondesDepuis1970;

std::expected<OctetsUuid, ErreurJson> cle_uuid(Valeur valeur, StrategieDate strategie) {
  return donnees::uuid_de_valeur(std::move(valeur), strategie);
}

struct ContenuDuFichier {
  Rappels rappels;
  Evenements evenements;
};

std::expected<ContenuDuFichier, ErreurJson> decoder_agenda(std::span<const std::uint8_t> octets) {
  auto valeur = donnees::lire_valeur_octets(octets);
  if (!valeur) return std::unexpected(std::move(valeur.error()));
  auto acces = donnees::acces_objet(std::move(*valeur), strategie_du_fichier);
  if (!acces) return std::unexpected(std::move(acces.error()));
  ContenuDuFichier contenu;
  bool reminders = false, events = false;
  while (auto cle = acces->membre_suivant()) {
    if (*cle == "reminders") {
      auto v = acces->prendre_en_attente();
      if (!v) return std::unexpected(std::move(v.error()));
      ORVATH_LIRE_CHAMP(contenu.rappels, donnees::lire_dictionnaire_plat(std::move(*v), strategie_du_fichier,
                                                                         cle_uuid, lire_rappel));
      reminders = true;
    } else if (*cle == "events") {
      auto v = acces->prendre_en_attente();
      if (!v) return std::unexpected(std::move(v.error()));
      ORVATH_LIRE_CHAMP(contenu.evenements,
                        donnees::lire_dictionnaire_plat(std::move(*v), strategie_du_fichier,
                                                        cle_uuid, lire_evenement));
      events = true;
    } else {
      acces->ignorer_en_attente();
    }
  }
  if (auto manquant =
          donnees::premier_champ_manquant({{"reminders", reminders}, {"events", events}})) {
    return std::unexpected(std::move(*manquant));
  }
  return contenu;
}

}  // namespace

void charger_agenda(Agenda& agenda) {
  if (!agenda.magasin) return;
  std::optional<ContenuDuFichier> lu;
  const auto genre = donnees::lire_document(
      *agenda.magasin, agenda.chemin,
      [&](std::span<const std::uint8_t> octets) -> std::expected<void, std::string> {
        auto contenu = decoder_agenda(octets);
        if (!contenu) return std::unexpected(contenu.error().affichage());
        lu = std::move(*contenu);
        return {};
      });
  switch (genre) {
    case donnees::LectureDeFichier::Genre::Absent:
      agenda.rappels.clear();
      agenda.evenements.clear();
      agenda.non_charge = false;
      break;
    case donnees::LectureDeFichier::Genre::Contenu:
      agenda.rappels = std::move(lu->rappels);
      agenda.evenements = std::move(lu->evenements);
      agenda.non_charge = false;
      break;
    case donnees::LectureDeFichier::Genre::Echec:
      agenda.non_charge = true;
      break;
  }
}

std::expected<std::string, ErreurJson> texte_du_fichier_agenda(const Rappels& rappels,
                                                              const Evenements& evenements) {
  Valeur::Liste liste_des_rappels;
  liste_des_rappels.reserve(rappels.size() * 2);
  for (const auto& [cle, r] : rappels) {
    donnees::ecrire_cle_uuid(cle, liste_des_rappels);
    auto v = ecrire_rappel(strategie_du_fichier, r);
    if (!v) return std::unexpected(std::move(v.error()));
    liste_des_rappels.push_back(std::move(*v));
  }
  Valeur::Liste liste_des_evenements;
  liste_des_evenements.reserve(evenements.size() * 2);
  for (const auto& [cle, e] : evenements) {
    donnees::ecrire_cle_uuid(cle, liste_des_evenements);
    auto v = ecrire_evenement(strategie_du_fichier, e);
    if (!v) return std::unexpected(std::move(v.error()));
    liste_des_evenements.push_back(std::move(*v));
  }
  Valeur::Objet haut;
  haut.push_back({donnees::Chaine("reminders"), Valeur(std::move(liste_des_rappels))});
  haut.push_back({donnees::Chaine("events"), Valeur(std::move(liste_des_evenements))});
  return donnees::ecrire_valeur_texte(Valeur(std::move(haut)), donnees::OptionsEcriture{});
}

void ecrire_fichier_agenda(const Agenda& agenda) {
  if (agenda.non_charge || !agenda.magasin) return;
  std::expected<std::string, std::string> texte;
  if (auto t = texte_du_fichier_agenda(agenda.rappels, agenda.evenements)) {
    texte = std::move(*t);
  } else {
    texte = std::unexpected(t.error().affichage());
  }
  (void)donnees::ecrire_document(*agenda.magasin, agenda.chemin, texte, false);
}

void basculer_rappel(Rappels& rappels, const OctetsUuid& cle, const std::optional<OctetsUuid>& moi,
                     double maintenant) {
  auto trouve = std::ranges::find(rappels, cle, &std::pair<OctetsUuid, Rappel>::first);
  if (trouve == rappels.end()) return;
  Rappel nouveau = trouve->second;
  const double date = maintenant - donnees::secondes_de_1970_a_2001;
  nouveau.done = !nouveau.done;
  if (nouveau.done) {
    nouveau.done_at = date;
    nouveau.done_by = moi;
  } else {
    nouveau.done_at.reset();
    nouveau.done_by.reset();
  }
  nouveau.updated = date;
  auto place = std::ranges::find(rappels, nouveau.id, &std::pair<OctetsUuid, Rappel>::first);
  if (place != rappels.end()) {
    place->second = std::move(nouveau);
  } else {
    const OctetsUuid id = nouveau.id;
    rappels.emplace_back(id, std::move(nouveau));
  }
}

}  // namespace orvath::coeur::domaines
