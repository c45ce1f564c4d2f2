// A messaging state for reception tests: the account, a contact, a pending
// contact, a blocked contact, a stranger and a known group with one member
// who is not a contact; test doubles of the group and sync services count
// what reaches them.
#pragma once

#include <string_view>

#include "coeur/app/messagerie/etat_messagerie.hpp"
#include "coeur/app/messagerie/index_des_identites.hpp"
#include "protocole/hachage.hpp"

namespace orvath::coeur::messagerie::essais {

inline Octets blob(std::uint8_t n) { return Octets(protocole::taille_blob_public, n); }
inline Octets identite_de(const Octets& b) { return protocole::empreinte_vecteur(b); }
inline Octets texte(std::string_view t) { return Octets(t.begin(), t.end()); }

// Group documents of the tests: canonical (Octets id, Octets blob...).
class GroupesDEssai final : public ServicesDeGroupes {
 public:
  std::optional<Groupe> decoder_groupe(protocole::VueOctets document) const override {
    auto champs = protocole::decoder_champs(document, 1);
    if (!champs || (*champs)[0].size() != 16) return std::nullopt;
    Groupe g;
    std::copy((*champs)[0].begin(), (*champs)[0].end(), g.identifiant.begin());
    for (std::size_t i = 1; i < champs->size(); ++i) {
      g.membres.push_back({Octets((*champs)[i].begin(), (*champs)[i].end()), {}, {}});
    }
    g.espace = true;
    return g;
  }
  void appliquer_message_groupe(EtatMessagerie&, const EnveloppeOuverte&) override {
    ++traites;
  }
  int traites = 0;
};

class SynchroDEssai final : public ServicesDeSynchro {
 public:
  void noter_changements_contacts(const Annuaire&, const Annuaire&, double) override {
    ++changements;
  }
  void appliquer_donnees_compte(EtatMessagerie&, protocole::VueOctets) override { ++comptes; }
  int changements = 0;
  int comptes = 0;
};

inline Contact contact_de(const Octets& b, std::string nom) {
  Contact c;
  c.identity = b;
  c.name = std::move(nom);
  return c;
}

struct EtatDEssai {
  EtatDEssai() : etat(blob(1)) {
    etat.annuaire.contacts.push_back(contact_de(blob(2), "Zoé"));
    etat.annuaire.contacts.push_back(contact_de(blob(5), "Bloqué"));
    etat.annuaire.blockedPeople.push_back(bloque);
    etat.contacts_en_attente.push_back(contact_de(blob(3), "En attente"));
    std::vector<protocole::ChampCanonique> doc = {protocole::ChampCanonique::octets(groupe)};
    doc.push_back(protocole::ChampCanonique::octets(blob_propre));
    doc.push_back(protocole::ChampCanonique::octets(blob_membre));
    EntreeDeGroupe g;
    g.signe.state = protocole::encoder_canonique(doc);
    etat.annuaire.groups.push_back(std::move(g));
    etat.services_de_groupes = &groupes;
    etat.services_de_synchro = &synchro;
    etat.horloge_ms = [this] { return maintenant_ms; };
  }
  void accepter_en_attente() {
    etat.contacts_en_attente.clear();
    etat.annuaire.contacts.push_back(contact_de(blob(3), "Accepté"));
  }

  Octets blob_propre = blob(1);
  Octets blob_membre = blob(6);
  Octets contact = identite_de(blob(2));
  Octets en_attente = identite_de(blob(3));
  Octets inconnu = identite_de(blob(4));
  Octets bloque = identite_de(blob(5));
  Octets membre = identite_de(blob(6));
  Identifiant16 groupe{0x47, 1, 2, 3};
  std::int64_t maintenant_ms = 1'700'000'000'000;
  GroupesDEssai groupes;
  SynchroDEssai synchro;
  EtatMessagerie etat;
};

inline EnveloppeOuverte enveloppe(const Octets& s, std::string_view genre,
                                             const Octets& d, Octets corps,
                                             std::uint64_t creation = 1'700'000'000'000) {
  static std::uint32_t compteur = 0;
  EnveloppeOuverte e;
  e.identite = s;
  e.appareil.assign(16, 0xDD);
  e.session.assign(16, 0x5E);
  e.contenu.genre.assign(genre);
  e.contenu.id.assign(16, 0);
  ++compteur;
  for (int i = 0; i < 4; ++i) e.contenu.id[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(compteur >> (8 * i));
  e.contenu.destination = d;
  e.contenu.creation = creation;
  e.contenu.corps = std::move(corps);
  return e;
}

}  // namespace orvath::coeur::messagerie::essais
