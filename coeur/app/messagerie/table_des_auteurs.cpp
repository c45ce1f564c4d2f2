#include "coeur/app/messagerie/table_des_auteurs.hpp"

#include "coeur/app/messagerie/index_des_identites.hpp"

namespace orvath::coeur::messagerie {

TableDesAuteurs construire_table_des_auteurs(const EtatMessagerie& etat) {
  const IndexDesIdentites index = index_des_identites(etat);
  TableDesAuteurs t;
  for (const Contact& contact : etat.annuaire.contacts) {
    const Octets empreinte = empreinte_identite(contact.identity);
    if (empreinte == index.mon_empreinte) continue;
    t.noms.insert_or_assign(identifiant_auteur(index, empreinte), nom_du_contact(etat, index, contact));
  }
  for (const EntreeDeGroupe& g : etat.annuaire.groups) {
    const auto groupe = etat.decoder_groupe(g.signe.state);
    if (!groupe) continue;
    for (const MembreDeGroupe& m : groupe->membres) {
      const Octets empreinte = empreinte_identite(m.identite);
      if (empreinte == index.mon_empreinte) continue;
      t.noms.try_emplace(identifiant_auteur(index, empreinte), m.nom);
    }
  }
  for (auto& [auteur, nom] : t.noms) {
    if (const auto it = etat.noms_par_auteur.find(auteur); it != etat.noms_par_auteur.end()) nom = it->second;
  }
  for (const auto& [empreinte, photo] : etat.annuaire.peerPhotos) {
    t.photos.insert_or_assign(identifiant_auteur(index, empreinte), photo);
  }
  t.mon_auteur = index.mon_auteur;
  t.ma_photo = etat.annuaire.card.photo;
  return t;
}

std::optional<Octets> photo_de_l_auteur(const TableDesAuteurs& t, const Identifiant16& auteur) {
  if (auteur == t.mon_auteur) return t.ma_photo;
  if (t.photos.empty()) return std::nullopt;
  const auto it = t.photos.find(auteur);
  if (it == t.photos.end()) return std::nullopt;
  return it->second;
}

}  // namespace orvath::coeur::messagerie
