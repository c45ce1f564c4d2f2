#include "coeur/app/messagerie/listes_verifiees.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "coeur/app/messagerie/index_des_identites.hpp"
#include "protocole/fournisseur.hpp"
#include "protocole/hachage.hpp"

namespace orvath::coeur::messagerie {

namespace {

bool memes(protocole::VueOctets a, protocole::VueOctets b) noexcept {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

std::int64_t version_de(const protocole::ListeAppareils& l) { return static_cast<std::int64_t>(l.version); }

struct Cache {
  std::mutex verrou;  // "listes vérifiées"
  std::map<protocole::Empreinte, std::optional<protocole::ListeAppareils>> entrees;
};

Cache& cache() {
  static Cache c;
  return c;
}

std::unique_lock<std::mutex> prendre(Cache& c) { return std::unique_lock(c.verrou); }

Destinataire destinataire(protocole::VueOctets identite, const protocole::Appareil& a, const Octets& jeton) {
  return {Octets(identite.begin(), identite.end()), a, jeton};
}

}  // namespace

ListeDeCles signer_liste_appareils(const protocole::PaireDeSignature& identite, const protocole::ListeAppareils& liste) {
  ListeDeCles cles;
  cles.list = protocole::encoder_liste_appareils(liste);
  const auto p256 = protocole::signer_p256(identite, cles.list);
  const auto mldsa = protocole::signer_mldsa(identite, cles.list);
  cles.classical.assign(p256.begin(), p256.end());
  cles.quantum.assign(mldsa.begin(), mldsa.end());
  return cles;
}

std::optional<protocole::ListeAppareils> appareils_verifies(const ListeDeCles& cles, protocole::VueOctets cle_identite) {
  const protocole::Empreinte cle = protocole::empreinte(protocole::encoder_canonique(
      {protocole::ChampCanonique::octets(cles.list), protocole::ChampCanonique::octets(cles.classical),
       protocole::ChampCanonique::octets(cles.quantum), protocole::ChampCanonique::octets(cle_identite)}));
  Cache& c = cache();
  {
    auto garde = prendre(c);
    if (const auto it = c.entrees.find(cle); it != c.entrees.end()) return it->second;
  }
  std::optional<protocole::ListeAppareils> resultat;
  if (cle_identite.size() == protocole::taille_blob_public && cles.classical.size() == 64) {
    resultat = protocole::verifier_liste_appareils(cle_identite, cles.list, cles.classical, cles.quantum);
  }
  auto garde = prendre(c);
  if (c.entrees.size() > cache_des_listes_max) c.entrees.clear();
  c.entrees.insert_or_assign(cle, resultat);
  return resultat;
}

std::size_t taille_du_cache_des_listes() {
  auto garde = prendre(cache());
  return cache().entrees.size();
}

void vider_le_cache_des_listes() {
  auto garde = prendre(cache());
  cache().entrees.clear();
}

std::vector<Destinataire> mes_appareils_verifies(const EtatMessagerie& etat) {
  std::vector<Destinataire> miens;
  if (!etat.annuaire.selfToken) return miens;
  const auto liste = appareils_verifies(etat.annuaire.devices, etat.blob_propre());
  if (!liste) return miens;
  for (const protocole::Appareil& a : liste->appareils) {
    if (memes(a.id, etat.appareil_courant())) continue;
    miens.push_back(destinataire(etat.identite_propre(), a, *etat.annuaire.selfToken));
  }
  return miens;
}

std::vector<protocole::Appareil> appareils_du_membre(const EtatMessagerie& etat, const MembreDeGroupe& membre) {
  std::optional<protocole::ListeAppareils> meilleure = appareils_verifies(membre.appareils, membre.identite);
  const Octets empreinte = empreinte_identite(membre.identite);
  std::vector<const ListeDeCles*> candidates;
  if (const Contact* c = trouver_contact(etat.annuaire.contacts, empreinte)) candidates.push_back(&c->devices);
  for (const auto& [cle, cles] : etat.annuaire.peerDevices) {
    if (cle.size() == 32 && cle == empreinte) {
      candidates.push_back(&cles);
      break;
    }
  }
  for (const ListeDeCles* candidate : candidates) {
    auto liste = appareils_verifies(*candidate, membre.identite);
    if (!liste) continue;
    if (meilleure ? version_de(*liste) > version_de(*meilleure) : version_de(*liste) > 0) meilleure = std::move(liste);
  }
  return meilleure ? meilleure->appareils : std::vector<protocole::Appareil>{};
}

std::optional<protocole::ListeAppareils> appareils_du_contact(const ListeDeCles& recue,
                                                              const std::optional<protocole::ListeAppareils>& actuelle,
                                                              protocole::VueOctets cle_identite,
                                                              const std::vector<Octets>& retires) {
  auto liste = appareils_verifies(recue, cle_identite);
  if (!liste) return std::nullopt;
  if (actuelle && !(version_de(*liste) > version_de(*actuelle))) return std::nullopt;
  for (const protocole::Appareil& a : liste->appareils) {
    for (const Octets& r : retires) {
      if (memes(a.id, r)) return std::nullopt;
    }
  }
  return liste;
}

std::vector<Destinataire> destinataires_du_groupe(const EtatMessagerie& etat,
                                                  const std::vector<MembreDeGroupe>& membres,
                                                  const std::optional<Octets>& seulement) {
  std::vector<Destinataire> resultat;
  for (const MembreDeGroupe& m : membres) {
    const Octets empreinte = empreinte_identite(m.identite);
    if (empreinte == etat.identite_propre()) continue;
    if (seulement && empreinte != *seulement) continue;
    const Octets* jeton = empreinte.size() == 32 ? valeur_de_paire(etat.annuaire.peerTokens, empreinte) : nullptr;
    const Octets& choisi = jeton ? *jeton : m.jeton;
    for (const protocole::Appareil& a : appareils_du_membre(etat, m)) {
      resultat.push_back(destinataire(empreinte, a, choisi));
    }
  }
  return resultat;
}

std::vector<Destinataire> destinataires_de_conversation(const EtatMessagerie& etat, protocole::VueOctets pair,
                                                        const std::optional<Octets>& seulement,
                                                        bool avec_mes_appareils) {
  std::vector<Destinataire> resultat;
  if (pair.size() == 16) {
    for (const EntreeDeGroupe& g : etat.annuaire.groups) {
      if (!memes(etat.identifiant_du_groupe(g.signe.state), pair)) continue;
      if (auto groupe = etat.decoder_groupe(g.signe.state)) {
        resultat = destinataires_du_groupe(etat, groupe->membres, seulement);
      }
      break;
    }
  } else if (const Contact* c = trouver_contact(etat.annuaire.contacts, pair)) {
    const Octets empreinte = empreinte_identite(c->identity);
    if (!seulement || *seulement == empreinte) {
      if (auto liste = appareils_verifies(c->devices, c->identity)) {
        for (const protocole::Appareil& a : liste->appareils) {
          resultat.push_back(destinataire(empreinte, a, c->tokenToThem));
        }
      }
    }
  }
  if (avec_mes_appareils) {
    for (Destinataire& d : mes_appareils_verifies(etat)) resultat.push_back(std::move(d));
  }
  return resultat;
}

namespace {

using TableDesEnvoyeurs = std::vector<std::pair<Octets, protocole::Appareil>>;

std::shared_ptr<const TableDesEnvoyeurs> table_des_envoyeurs(const EtatMessagerie& etat) {
  auto table = std::make_shared<TableDesEnvoyeurs>();
  const auto ajouter = [&](const Octets& empreinte, const std::optional<protocole::ListeAppareils>& liste) {
    if (!liste) return;
    for (const protocole::Appareil& a : liste->appareils) table->emplace_back(empreinte, a);
  };
  ajouter(etat.identite_propre(), appareils_verifies(etat.annuaire.devices, etat.blob_propre()));
  for (const auto* contacts : {&etat.annuaire.contacts, &etat.contacts_en_attente}) {
    for (const Contact& c : *contacts) ajouter(empreinte_identite(c.identity), appareils_verifies(c.devices, c.identity));
  }
  for (const EntreeDeGroupe& g : etat.annuaire.groups) {
    const auto groupe = etat.decoder_groupe(g.signe.state);
    if (!groupe) continue;
    for (const MembreDeGroupe& m : groupe->membres) {
      const Octets empreinte = empreinte_identite(m.identite);
      for (const protocole::Appareil& a : appareils_du_membre(etat, m)) table->emplace_back(empreinte, a);
    }
  }
  return table;
}

const protocole::Appareil* chercher(const TableDesEnvoyeurs& table, protocole::VueOctets identite,
                                    protocole::VueOctets appareil) {
  for (const auto& [empreinte, a] : table) {
    if (memes(empreinte, identite) && memes(a.id, appareil)) return &a;
  }
  return nullptr;
}

}  // namespace

VerificateurDEnvoyeur verifier_envoyeur(const EtatMessagerie& etat) {
  return [table = table_des_envoyeurs(etat)](protocole::VueOctets identite, protocole::VueOctets appareil)
             -> std::optional<protocole::AppareilExpediteur> {
    const protocole::Appareil* a = chercher(*table, identite, appareil);
    if (!a) return std::nullopt;
    return protocole::AppareilExpediteur{Octets(a->id.begin(), a->id.end()), a->cle_publique, a->cle_accord};
  };
}

std::optional<Destinataire> identite_de_l_envoyeur(const EtatMessagerie& etat, protocole::VueOctets identite,
                                                   protocole::VueOctets appareil) {
  const auto table = table_des_envoyeurs(etat);
  const protocole::Appareil* a = chercher(*table, identite, appareil);
  if (!a) return std::nullopt;
  if (identite.size() == 32 && memes(identite, etat.identite_propre())) {
    if (!etat.annuaire.selfToken) return std::nullopt;
    return destinataire(identite, *a, *etat.annuaire.selfToken);
  }
  if (const Contact* c = trouver_contact(etat.annuaire.contacts, identite)) return destinataire(identite, *a, c->tokenToThem);
  for (const EntreeDeGroupe& g : etat.annuaire.groups) {
    const auto groupe = etat.decoder_groupe(g.signe.state);
    if (!groupe) continue;
    const MembreDeGroupe* m = trouver_membre(groupe->membres, identite);
    if (!m) continue;
    const Octets* jeton = valeur_de_paire(etat.annuaire.peerTokens, identite);
    return destinataire(identite, *a, jeton ? *jeton : m->jeton);
  }
  return std::nullopt;
}

std::optional<Destinataire> identite_de_mon_appareil(const EtatMessagerie& etat, protocole::VueOctets appareil) {
  return identite_de_l_envoyeur(etat, etat.identite_propre(), appareil);
}

std::vector<Destinataire> session_pour_appareil(const EtatMessagerie& etat, protocole::VueOctets empreinte,
                                                const std::optional<Octets>& appareil) {
  std::vector<Destinataire> resultat;
  if (etat.identites_exclues.contains(Octets(empreinte.begin(), empreinte.end()))) return resultat;
  const Contact* c = trouver_contact(etat.annuaire.contacts, empreinte);
  if (!c) return resultat;
  const auto liste = appareils_verifies(c->devices, c->identity);
  if (!liste) return resultat;
  for (const protocole::Appareil& a : liste->appareils) {
    if (appareil && !memes(a.id, *appareil)) continue;
    resultat.push_back(destinataire(empreinte, a, c->tokenToThem));
  }
  return resultat;
}

}  // namespace orvath::coeur::messagerie
