#include "coeur/app/messagerie/index_des_identites.hpp"

#include <algorithm>

#include "protocole/hachage.hpp"
#include "protocole/horloge_murale.hpp"

namespace orvath::coeur::messagerie {

namespace {

bool memes(protocole::VueOctets a, protocole::VueOctets b) noexcept {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

Octets copie(protocole::VueOctets o) { return Octets(o.begin(), o.end()); }

std::optional<Identifiant16> identifiant_16(const std::optional<Octets>& o) {
  if (!o || o->size() != 16) return std::nullopt;
  Identifiant16 id{};
  std::copy(o->begin(), o->end(), id.begin());
  return id;
}

}  // namespace

Octets empreinte_identite(protocole::VueOctets cle) { return protocole::empreinte_vecteur(cle); }

Identifiant16 hachage_etiquete_16(std::string_view libelle, protocole::VueOctets valeur) {
  const Octets champs = protocole::encoder_canonique(
      {protocole::ChampCanonique::texte(libelle), protocole::ChampCanonique::octets(valeur)});
  const protocole::Empreinte h = protocole::empreinte(champs);
  Identifiant16 id{};
  std::copy_n(h.begin(), id.size(), id.begin());
  return id;
}

bool IndexDesIdentites::est_contact(protocole::VueOctets empreinte) const { return contacts.contains(copie(empreinte)); }

const IndexDesIdentites::GroupeIndexe* IndexDesIdentites::groupe(protocole::VueOctets identifiant) const {
  const auto it = groupes.find(copie(identifiant));
  return it == groupes.end() ? nullptr : &it->second;
}

bool IndexDesIdentites::est_en_attente(protocole::VueOctets empreinte) const {
  return en_attente.contains(copie(empreinte));
}

bool IndexDesIdentites::est_bloque(protocole::VueOctets empreinte) const {
  const Octets cle = copie(empreinte);
  return bloques.contains(cle) || exclus.contains(cle);
}

IndexDesIdentites index_des_identites(const EtatMessagerie& etat) {
  IndexDesIdentites index;
  index.mon_empreinte = etat.identite_propre();
  index.mon_auteur = etat.mon_identifiant_auteur();
  index.contacts.reserve(etat.annuaire.contacts.size());
  for (const Contact& c : etat.annuaire.contacts) {
    index.contacts.insert_or_assign(empreinte_identite(c.identity),
                                    IndexDesIdentites::ContactIndexe{identifiant_16(c.legacyConversation),
                                                                     identifiant_16(c.legacyUser)});
  }
  for (const EntreeDeGroupe& g : etat.annuaire.groups) {
    IndexDesIdentites::GroupeIndexe valeur;
    valeur.en_attente = g.pending;
    Octets cle;
    if (auto groupe = etat.decoder_groupe(g.signe.state)) {
      cle = copie(groupe->identifiant);
      std::set<Octets> membres;
      for (const MembreDeGroupe& m : groupe->membres) membres.insert(empreinte_identite(m.identite));
      valeur.membres = std::move(membres);
    }
    index.groupes.insert_or_assign(std::move(cle), std::move(valeur));
  }
  for (const Contact& c : etat.contacts_en_attente) index.en_attente.insert(empreinte_identite(c.identity));
  for (const Octets& b : etat.annuaire.blockedPeople) index.bloques.insert(b);
  for (const Octets& e : etat.identites_exclues) index.exclus.insert(e);
  return index;
}

Identifiant16 identifiant_auteur(const IndexDesIdentites& index, protocole::VueOctets cle) {
  if (memes(cle, index.mon_empreinte)) return index.mon_auteur;
  if (const auto it = index.contacts.find(copie(cle)); it != index.contacts.end() && it->second.auteur_ancien) {
    return *it->second.auteur_ancien;
  }
  return hachage_etiquete_16("zerval1-auteur", cle);
}

Identifiant16 identifiant_conversation(const IndexDesIdentites& index, protocole::VueOctets pair) {
  if (pair.size() == 16) {
    Identifiant16 id{};
    std::copy(pair.begin(), pair.end(), id.begin());
    return id;
  }
  if (const auto it = index.contacts.find(copie(pair)); it != index.contacts.end() && it->second.conversation_ancienne) {
    return *it->second.conversation_ancienne;
  }
  return hachage_etiquete_16("zerval1-conversation", pair);
}

const Contact* trouver_contact(const std::vector<Contact>& contacts, protocole::VueOctets empreinte) {
  if (empreinte.size() != 32) return nullptr;
  for (const Contact& c : contacts) {
    if (memes(protocole::empreinte(c.identity), empreinte)) return &c;
  }
  return nullptr;
}

Contact* trouver_contact(std::vector<Contact>& contacts, protocole::VueOctets empreinte) {
  return const_cast<Contact*>(trouver_contact(static_cast<const std::vector<Contact>&>(contacts), empreinte));
}

const MembreDeGroupe* trouver_membre(const std::vector<MembreDeGroupe>& membres, protocole::VueOctets empreinte) {
  if (empreinte.size() != 32) return nullptr;
  for (const MembreDeGroupe& m : membres) {
    if (memes(protocole::empreinte(m.identite), empreinte)) return &m;
  }
  return nullptr;
}

std::string nom_du_contact(const EtatMessagerie& etat, const IndexDesIdentites& index, const Contact& contact) {
  return nom_du_contact(etat, contact, identifiant_auteur(index, empreinte_identite(contact.identity)));
}

std::string nom_du_contact(const EtatMessagerie& etat, const Contact& contact, const Identifiant16& auteur) {
  if (const auto it = etat.noms_par_auteur.find(auteur); it != etat.noms_par_auteur.end()) return it->second;
  if (contact.nickname && !contact.nickname->empty()) return *contact.nickname;
  if (!contact.name.empty()) return contact.name;
  return "Sans nom";
}

std::optional<Octets> pair_de_conversation(const EtatMessagerie& etat, const Identifiant16& conversation) {
  for (const EntreeDeGroupe& g : etat.annuaire.groups) {
    const Octets id = etat.identifiant_du_groupe(g.signe.state);
    if (memes(id, conversation)) return id;
  }
  const IndexDesIdentites index = index_des_identites(etat);
  for (const Contact& c : etat.annuaire.contacts) {
    Octets empreinte = empreinte_identite(c.identity);
    if (identifiant_conversation(index, empreinte) == conversation) return empreinte;
  }
  return std::nullopt;
}

std::optional<Octets> personne_de_l_auteur(const EtatMessagerie& etat, const Identifiant16& auteur) {
  if (auteur == etat.mon_identifiant_auteur()) return etat.identite_propre();
  const IndexDesIdentites index = index_des_identites(etat);
  for (const Contact& c : etat.annuaire.contacts) {
    Octets cle = empreinte_identite(c.identity);
    if (identifiant_auteur(index, cle) == auteur) return cle;
  }
  for (const EntreeDeGroupe& g : etat.annuaire.groups) {
    const auto groupe = etat.decoder_groupe(g.signe.state);
    if (!groupe) continue;
    for (const MembreDeGroupe& m : groupe->membres) {
      Octets cle = empreinte_identite(m.identite);
      if (identifiant_auteur(index, cle) == auteur) return cle;
    }
  }
  return std::nullopt;
}

// --- The state -----------------------------------------------------------------------

EtatMessagerie::EtatMessagerie(Octets blob_propre, Octets appareil)
    : blob_propre_(std::move(blob_propre)),
      identite_propre_(empreinte_identite(blob_propre_)),
      appareil_(std::move(appareil)) {}

Identifiant16 EtatMessagerie::mon_identifiant_auteur() const {
  if (annuaire.legacyUser) return *annuaire.legacyUser;
  return hachage_etiquete_16("zerval1-auteur", identite_propre_);
}

std::optional<Groupe> EtatMessagerie::decoder_groupe(protocole::VueOctets document) const {
  if (!services_de_groupes) return std::nullopt;
  return services_de_groupes->decoder_groupe(document);
}

Octets EtatMessagerie::identifiant_du_groupe(protocole::VueOctets document) const {
  if (auto groupe = decoder_groupe(document)) return copie(groupe->identifiant);
  return {};
}

void EtatMessagerie::noter_message_supprime(const Identifiant16& id) {
  if (std::find(messages_supprimes.begin(), messages_supprimes.end(), id) != messages_supprimes.end()) return;
  messages_supprimes.push_back(id);
  while (messages_supprimes.size() > messages_supprimes_max) messages_supprimes.pop_front();
}

std::int64_t maintenant_ms(const EtatMessagerie& etat) {
  return etat.horloge_ms ? etat.horloge_ms() : protocole::millisecondes_unix();
}

double date_actuelle(const EtatMessagerie& etat) { return protocole::secondes_depuis_2001(maintenant_ms(etat)); }

}  // namespace orvath::coeur::messagerie
