#include "coeur/app/messagerie/reglages_synchronises.hpp"

#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/lecture.hpp"

namespace orvath::coeur::messagerie {

using donnees::StrategieDate;

namespace {

constexpr StrategieDate strategie_des_reglages = StrategieDate::SecondesDepuis2001;

bool animation_connue(std::string_view texte) {
  return texte == "partout" || texte == "jamais" || texte == "fiche";
}

}  // namespace

bool concerne_reglage(std::string_view cle) {
  return cle.starts_with(prefixe_contact) || cle == cle_apparence_animer;
}

std::map<donnees::OctetsUuid, std::string> noms_personnalises(const Personnalisations& p) {
  std::map<donnees::OctetsUuid, std::string> noms;
  for (const auto& [user, perso] : p) {
    if (perso.name) noms.emplace(user, *perso.name);
  }
  return noms;
}

pont::EntreesDeDomaine exporter_reglages_synchronises(ProfilSynchronise& profil) {
  pont::EntreesDeDomaine entrees;
  for (const auto& [user, perso] : profil.personnalisations()) {
    auto octets = donnees::ecrire_valeur_octets(ecrire_personnalisation(perso, strategie_des_reglages),
                                                {.cles_triees = true});
    if (octets) {
      entrees.emplace(std::string(prefixe_contact) + donnees::uuid_en_texte(user), std::move(*octets));
    }
  }
  const std::string& animation = profil.animation_des_autres();
  entrees.emplace(std::string(cle_apparence_animer),
                  std::vector<std::uint8_t>(animation.begin(), animation.end()));
  return entrees;
}

void importer_reglages_synchronises(ProfilSynchronise& profil,
                                    const pont::ChangementsRecus& changements) {
  profil.charger_profil();
  Personnalisations& personnalisations = profil.personnalisations();
  const auto avant = noms_personnalises(personnalisations);

  for (const auto& [cle, octets] : changements.contenus) {
    if (!cle.starts_with(prefixe_contact)) continue;
    auto valeur = donnees::lire_valeur_octets(octets);
    if (!valeur) continue;
    auto perso = lire_personnalisation(std::move(*valeur), strategie_des_reglages);
    if (!perso) continue;
    const donnees::OctetsUuid user = perso->user;
    personnalisations.insert_or_assign(user, std::move(*perso));
  }
  bool animation_supprimee = false;
  for (const auto& cle : changements.supprimes) {
    if (cle == cle_apparence_animer) animation_supprimee = true;
    if (!cle.starts_with(prefixe_contact)) continue;
    if (auto user = donnees::lire_uuid(std::string_view(cle).substr(prefixe_contact.size()))) {
      personnalisations.erase(*user);
    }
  }
  if (auto it = changements.contenus.find(std::string(cle_apparence_animer));
      it != changements.contenus.end()) {
    // Only three ASCII texts are taken, so the bytes are compared as they
    // are: no invalid sequence can spell one of them.
    const std::string texte(it->second.begin(), it->second.end());
    if (animation_connue(texte)) profil.animation_des_autres() = texte;
  } else if (animation_supprimee) {
    profil.animation_des_autres() = std::string(animation_par_defaut);
  }

  profil.enregistrer_profil();

  const auto apres = noms_personnalises(personnalisations);
  for (const auto& [user, nom] : avant) {
    if (apres.contains(user)) continue;
    donnees::Contact* contact = profil.contact_de(user);
    if (contact == nullptr || !contact->nickname || *contact->nickname != nom) continue;
    // Cleared, as a rename to the empty text does.
    contact->nickname.reset();
    profil.enregistrer_annuaire();
  }
}

}  // namespace orvath::coeur::messagerie
