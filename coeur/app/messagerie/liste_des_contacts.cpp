#include "coeur/app/messagerie/liste_des_contacts.hpp"

#include <algorithm>

#include "coeur/app/commun/texte.hpp"
#include "coeur/app/messagerie/index_des_identites.hpp"
#include "coeur/app/messagerie/listes_verifiees.hpp"
#include "donnees/foundation_json/base64.hpp"
#include "protocole/derivations.hpp"
#include "protocole/hachage.hpp"

namespace orvath::coeur::messagerie {

namespace {

bool memes(protocole::VueOctets a, protocole::VueOctets b) noexcept {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

std::string ligne_de_securite(const protocole::CodeDeSecurite& code) {
  std::string ligne = "securite:";
  for (const std::string& groupe : code) ligne += groupe;
  return ligne;
}

std::string texte_base64(protocole::VueOctets o) { return donnees::encoder_base64(o); }

}  // namespace

std::optional<std::string> securite_d_invitation(const EtatMessagerie& etat, bool securite,
                                                 const donnees::Contact& contact) {
  if (!securite) {
    if (!contact.checkCode) return std::nullopt;
    return "ajout:" + *contact.checkCode;
  }
  const Octets empreinte = protocole::empreinte_vecteur(contact.identity);
  const donnees::Contact* retrouve = trouver_contact(etat.annuaire.contacts, empreinte);
  if (!retrouve) return std::nullopt;
  return ligne_de_securite(protocole::code_de_securite(etat.blob_propre(), retrouve->identity));
}

std::vector<EntreeEspace> index_des_espaces(const EtatMessagerie& etat) {
  std::vector<EntreeEspace> espaces;
  if (!etat.services_de_groupes) return espaces;
  const IndexDesIdentites index = index_des_identites(etat);
  const Octets& propre = etat.identite_propre();
  for (const EntreeDeGroupe& stocke : etat.annuaire.groups) {
    if (stocke.left || stocke.pending) continue;
    const auto groupe = etat.decoder_groupe(stocke.signe.state);
    if (!groupe || !groupe->espace) continue;
    std::vector<Octets> membres;
    for (const MembreDeGroupe& m : groupe->membres) membres.push_back(protocole::empreinte_vecteur(m.identite));
    std::sort(membres.begin(), membres.end());
    membres.erase(std::unique(membres.begin(), membres.end()), membres.end());
    std::erase(membres, propre);
    EntreeEspace e;
    e.groupe = groupe->identifiant;
    if (membres.size() == 1) e.autre = identifiant_auteur(index, membres.front());
    e.auteurs.push_back(etat.mon_identifiant_auteur());
    for (const MembreDeGroupe& m : groupe->membres) {
      const Octets id = protocole::empreinte_vecteur(m.identite);
      if (memes(id, propre)) continue;
      e.auteurs.push_back(identifiant_auteur(index, id));
    }
    if (e.autre && std::find(e.auteurs.begin(), e.auteurs.end(), *e.autre) == e.auteurs.end()) {
      e.auteurs.push_back(*e.autre);
    }
    espaces.push_back(std::move(e));
  }
  return espaces;
}

std::vector<EntreeContact> liste_des_contacts(const EtatMessagerie& etat) {
  const std::vector<EntreeEspace> espaces = index_des_espaces(etat);
  const IndexDesIdentites index = index_des_identites(etat);
  std::vector<EntreeContact> liste;
  for (const donnees::Contact& c : etat.annuaire.contacts) {
    EntreeContact e;
    e.numero = protocole::empreinte_vecteur(c.identity);
    e.personne = identifiant_auteur(index, e.numero);
    e.conversation = identifiant_conversation(index, e.numero);
    if (const auto nom = etat.noms_par_auteur.find(e.personne); nom != etat.noms_par_auteur.end()) {
      e.nom = nom->second;
      e.son_nom = c.name;
    } else if (c.nickname && !c.nickname->empty()) {
      e.nom = *c.nickname;
      e.son_nom = c.name;
    } else {
      e.nom = c.name.empty() ? "Sans nom" : c.name;
    }
    e.bloque = std::any_of(etat.annuaire.blockedPeople.begin(), etat.annuaire.blockedPeople.end(),
                           [&e](const Octets& b) { return b.size() == 32 && b == e.numero; });
    e.verifie = c.verified;
    if (!c.verified) {
      if (trouver_contact(etat.annuaire.contacts, e.numero)) {
        const protocole::CodeDeSecurite code = protocole::code_de_securite(etat.blob_propre(), c.identity);
        e.code = std::vector<std::string>(code.begin(), code.end());
      }
      e.code_ajout = c.checkCode;
      e.code_en_attente = !c.checkCode && c.checkExchange.has_value();
    }
    if (c.myConfirmation) {
      e.confirme_ajout = c.checkCode && *c.myConfirmation == "ajout:" + *c.checkCode;
      const auto ligne = securite_d_invitation(etat, true, c);
      e.confirme_securite = ligne && *c.myConfirmation == *ligne;
    }
    for (const EntreeEspace& espace : espaces) {
      if (espace.autre && *espace.autre == e.personne) {
        e.espace = espace.groupe;
        break;
      }
    }
    if (const auto appareils = appareils_verifies(c.devices, c.identity)) {
      e.appareils = static_cast<std::int64_t>(appareils->appareils.size());
    }
    e.entreprise = c.company;
    e.ajoute = c.added;
    liste.push_back(std::move(e));
  }
  std::vector<std::pair<std::string, std::size_t>> cles;
  for (std::size_t i = 0; i < liste.size(); ++i) cles.emplace_back(commun::en_minuscules(liste[i].nom), i);
  std::stable_sort(cles.begin(), cles.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<EntreeContact> triee;
  triee.reserve(liste.size());
  for (const auto& [cle, i] : cles) triee.push_back(std::move(liste[i]));
  return triee;
}

donnees::ValeurRequete valeur_de_l_entree(const EntreeContact& e) {
  using donnees::ValeurRequete;
  ValeurRequete v = ValeurRequete::objet();
  v.inserer("numero", texte_base64(e.numero));
  v.inserer("nom", e.nom);
  if (e.son_nom) v.inserer("sonNom", *e.son_nom);
  v.inserer("verifie", e.verifie);
  v.inserer("bloque", e.bloque);
  if (e.code) {
    ValeurRequete code = ValeurRequete::tableau();
    for (const std::string& g : *e.code) code.ajouter(g);
    v.inserer("code", std::move(code));
  }
  if (e.code_ajout) v.inserer("codeAjout", *e.code_ajout);
  v.inserer("codeEnAttente", e.code_en_attente);
  v.inserer("confirmeAjout", e.confirme_ajout);
  v.inserer("confirmeSecurite", e.confirme_securite);
  v.inserer("conversation", texte_base64(e.conversation));
  v.inserer("personne", texte_base64(e.personne));
  if (e.espace) v.inserer("espace", texte_base64(*e.espace));
  if (e.entreprise) v.inserer("entreprise", *e.entreprise);
  v.inserer("ajoute", e.ajoute);
  v.inserer("appareils", e.appareils);
  if (e.a_confirmer) v.inserer("aConfirmer", true);
  return v;
}

}  // namespace orvath::coeur::messagerie
