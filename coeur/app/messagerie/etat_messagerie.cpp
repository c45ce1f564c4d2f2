#include "coeur/app/messagerie/etat_messagerie.hpp"

#include <algorithm>

#include "protocole/hachage.hpp"
#include "protocole/identite.hpp"

namespace orvath::coeur::messagerie {

namespace {

bool memes(protocole::VueOctets a, protocole::VueOctets b) noexcept {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

Octets empreinte_de(protocole::VueOctets blob) { return protocole::empreinte_vecteur(blob); }

std::optional<Identifiant16> identifiant_16(const std::optional<Octets>& o) {
  if (!o || o->size() != 16) return std::nullopt;
  Identifiant16 id{};
  std::copy(o->begin(), o->end(), id.begin());
  return id;
}

}  // namespace

Identifiant16 hachage_etiquete_16(std::string_view libelle, protocole::VueOctets valeur) {
  const Octets champs = protocole::encoder_canonique(
      {protocole::ChampCanonique::texte(libelle), protocole::ChampCanonique::octets(valeur)});
  const protocole::Empreinte h = protocole::empreinte(champs);
  Identifiant16 id{};
  std::copy_n(h.begin(), id.size(), id.begin());
  return id;
}

const ContactIndexe* IndexDesIdentites::contact(protocole::VueOctets identite) const {
  for (const ContactIndexe& c : contacts) {
    if (memes(c.identite, identite)) return &c;
  }
  return nullptr;
}

const GroupeIndexe* IndexDesIdentites::groupe(protocole::VueOctets conversation) const {
  for (const GroupeIndexe& g : groupes) {
    if (memes(g.conversation, conversation)) return &g;
  }
  return nullptr;
}

bool IndexDesIdentites::est_en_attente(protocole::VueOctets identite) const {
  return std::any_of(en_attente.begin(), en_attente.end(),
                     [identite](const Octets& i) { return memes(i, identite); });
}

Identifiant16 identifiant_auteur(const IndexDesIdentites& index, protocole::VueOctets cle) {
  if (memes(cle, index.identite_propre)) return index.auteur_propre;
  if (const ContactIndexe* c = index.contact(cle)) return c->auteur;
  return hachage_etiquete_16("zerval1-auteur", cle);
}

Identifiant16 identifiant_conversation(const IndexDesIdentites& index,
                                       protocole::VueOctets octets) {
  if (octets.size() == 16) {
    Identifiant16 id{};
    std::copy(octets.begin(), octets.end(), id.begin());
    return id;
  }
  if (const ContactIndexe* c = index.contact(octets)) return c->conversation;
  return hachage_etiquete_16("zerval1-conversation", octets);
}

bool est_bloque(const IndexDesIdentites& index, protocole::VueOctets identite) {
  return std::any_of(index.bloques.begin(), index.bloques.end(),
                     [identite](const Octets& b) { return memes(b, identite); });
}

const donnees::Contact* trouver_contact(const std::vector<donnees::Contact>& contacts,
                                        protocole::VueOctets empreinte) {
  if (empreinte.size() != 32) return nullptr;
  for (const donnees::Contact& c : contacts) {
    const protocole::Empreinte e = protocole::empreinte(c.identity);
    if (memes(e, empreinte)) return &c;
  }
  return nullptr;
}

donnees::Contact* trouver_contact(std::vector<donnees::Contact>& contacts,
                                  protocole::VueOctets empreinte) {
  return const_cast<donnees::Contact*>(
      trouver_contact(static_cast<const std::vector<donnees::Contact>&>(contacts), empreinte));
}

std::optional<protocole::ListeAppareils> appareils_verifies(const donnees::ClesPubliques& cles,
                                                            protocole::VueOctets blob) {
  return protocole::verifier_liste_appareils(blob, cles.list, cles.classical, cles.quantum);
}

EtatMessagerie::EtatMessagerie(Octets blob_propre)
    : blob_propre_(std::move(blob_propre)),
      identite_propre_(empreinte_de(blob_propre_)),
      auteur_propre_(hachage_etiquete_16("zerval1-auteur", identite_propre_)) {}

IndexDesIdentites EtatMessagerie::index_des_identites() const {
  IndexDesIdentites index;
  index.identite_propre = identite_propre_;
  index.auteur_propre = auteur_propre_;
  for (const donnees::Contact& c : annuaire.contacts) {
    ContactIndexe e;
    e.identite = empreinte_de(c.identity);
    e.auteur = identifiant_16(c.legacyUser).value_or(hachage_etiquete_16("zerval1-auteur", e.identite));
    e.conversation = identifiant_16(c.legacyConversation)
                         .value_or(hachage_etiquete_16("zerval1-conversation", e.identite));
    index.contacts.push_back(std::move(e));
  }
  if (services_de_groupes) {
    for (const GroupeStocke& g : groupes) {
      const auto groupe = services_de_groupes->decoder_groupe(g.document);
      if (!groupe) continue;
      GroupeIndexe e;
      e.conversation = groupe->identifiant;
      for (const Octets& blob : groupe->membres) e.membres.push_back(empreinte_de(blob));
      for (const Octets& m : g.membres_en_plus) {
        if (m.size() == 32) e.membres.push_back(m);
      }
      e.marque = g.marque;
      index.groupes.push_back(std::move(e));
    }
  }
  for (const Octets& blob : contacts_en_attente) index.en_attente.push_back(empreinte_de(blob));
  index.bloques = annuaire.bloques;
  index.bloques.insert(index.bloques.end(), exclusions.begin(), exclusions.end());
  return index;
}

std::vector<DestinataireDeConversation> EtatMessagerie::destinataires_de_conversation(
    protocole::VueOctets cible, protocole::VueOctets) const {
  const IndexDesIdentites index = index_des_identites();
  std::vector<Octets> identites;
  if (cible.size() == 16) {
    if (const GroupeIndexe* g = index.groupe(cible)) {
      for (const Octets& m : g->membres) {
        if (!memes(m, index.identite_propre)) identites.push_back(m);
      }
    }
  } else if (cible.size() == 32) {
    identites.emplace_back(cible.begin(), cible.end());
  }
  std::vector<DestinataireDeConversation> destinataires;
  for (Octets& identite : identites) {
    DestinataireDeConversation d{std::move(identite), {}};
    if (const donnees::Contact* c = trouver_contact(annuaire.contacts, d.identite)) {
      if (auto liste = appareils_verifies(c->devices, c->identity)) {
        for (const protocole::Appareil& a : liste->appareils) d.appareils.push_back(a.id);
      }
    }
    destinataires.push_back(std::move(d));
  }
  return destinataires;
}

void EtatMessagerie::noter_message_supprime(const Identifiant16& id) {
  if (std::find(messages_supprimes.begin(), messages_supprimes.end(), id) !=
      messages_supprimes.end()) {
    return;
  }
  messages_supprimes.push_back(id);
  while (messages_supprimes.size() > messages_supprimes_max) messages_supprimes.pop_front();
}

}  // namespace orvath::coeur::messagerie
