#include "coeur/messagerie/annonce_de_personne.hpp"

#include <algorithm>

#include "donnees/foundation_json/base64.hpp"
#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/lecture.hpp"
#include "donnees/magasin.hpp"

namespace orvath::coeur::messagerie {

namespace {

bool exclu(const protocole::Empreinte& empreinte, const std::vector<protocole::Empreinte>& exclus) {
  return std::find(exclus.begin(), exclus.end(), empreinte) != exclus.end();
}

std::map<std::string, std::string> charger_annonces(const ServicesDAnnonce& services) {
  auto& magasin = *services.magasin;
  const auto chemin = services.dossier / fichier_personne_annoncee;
  const auto lecture = magasin.lire_fichier(chemin);
  if (!lecture.est_lu()) return {};
  auto annonces = lire_annonces(lecture.contenu);
  if (annonces) return std::move(*annonces);
  magasin.ajouter_au_journal(std::string(fichier_personne_annoncee) + " n'a pas pu être décodé : " + annonces.error());
  magasin.mettre_a_l_ecart(chemin);
  return {};
}

}  // namespace

protocole::Empreinte empreinte_des_destinataires(const std::vector<ContactAAnnoncer>& contacts,
                                                 const std::vector<protocole::Empreinte>& exclus) {
  using C = protocole::ChampCanonique;
  std::vector<C> champs;
  for (const auto& contact : contacts) {
    if (exclu(protocole::empreinte(contact.identite), exclus)) continue;
    champs.push_back(C::octets(contact.identite));
    champs.push_back(C::octets(contact.premier_champ));
  }
  return protocole::empreinte(protocole::encoder_canonique(champs));
}

std::expected<std::map<std::string, std::string>, std::string> lire_annonces(protocole::VueOctets octets) {
  auto valeur = donnees::lire_valeur_octets(octets);
  if (!valeur) return std::unexpected(valeur.error().affichage());
  if (!valeur->est_objet()) return std::unexpected("un objet est attendu, pas " + std::string(valeur->nom_du_genre()));
  std::map<std::string, std::string> annonces;
  for (const auto& entree : valeur->entrees()) {
    if (!entree.valeur.est_texte()) {
      return std::unexpected("la valeur de « " + std::string(entree.cle.vue()) + " » n'est pas un texte");
    }
    // emplace keeps the first value of a repeated key.
    annonces.emplace(std::string(entree.cle.vue()), std::string(entree.valeur.texte()));
  }
  return annonces;
}

protocole::Octets ecrire_annonces(const std::map<std::string, std::string>& annonces) {
  auto objet = donnees::Valeur::nouvel_objet();
  // std::map already holds its keys in byte order.
  for (const auto& [cle, etiquette] : annonces) objet.ajouter_entree(cle, donnees::Valeur(etiquette));
  // Texts and an object cannot fail to be written.
  return *donnees::ecrire_valeur_octets(objet);
}

boost::asio::awaitable<void> annoncer_personne(DerniereAnnonce& derniere, const ServicesDAnnonce& services) {
  if (!services.communautes_pretes) co_return;
  if (!derniere.personne) {
    derniere.personne = services.signer_personne();
    if (!derniere.personne) co_return;
  }
  const auto empreinte = empreinte_des_destinataires(services.contacts, services.pairs_exclus);
  if (derniere.empreinte == empreinte) {
    if (!derniere.reprise) co_return;
    const auto ecoule = services.maintenant() - *derniere.reprise;
    if (ecoule < attente_avant_reprise) co_return;
  }
  if (!derniere.annonces) derniere.annonces = charger_annonces(services);
  auto& annonces = *derniere.annonces;
  const auto& etiquette = derniere.personne->etiquette;

  bool change = false;
  bool injoignables = false;
  for (const auto& contact : services.contacts) {
    const auto digest = protocole::empreinte(contact.identite);
    if (exclu(digest, services.pairs_exclus)) continue;
    std::vector<protocole::Octets> gardes;
    for (auto& appareil : services.appareils(digest)) {
      const auto annonce = annonces.find(donnees::encoder_base64(appareil));
      if (annonce == annonces.end() || annonce->second != etiquette) gardes.push_back(std::move(appareil));
    }
    if (gardes.empty()) continue;
    auto envoi = nouvel_envoi("communaute-personne", digest, derniere.personne->enregistrement, services.maintenant_ms());
    auto operation = services.envoyer(std::move(envoi), gardes);
    const BilanDAnnonce bilan = co_await std::move(operation);
    if (!bilan.echoues.empty()) injoignables = true;
    for (const auto& appareil : gardes) {
      if (std::find(bilan.echoues.begin(), bilan.echoues.end(), appareil) != bilan.echoues.end()) continue;
      annonces[donnees::encoder_base64(appareil)] = etiquette;
      change = true;
    }
  }
  if (change) {
    const auto octets = ecrire_annonces(annonces);
    // A failed write is journaled by the store; the map stays in memory.
    (void)services.magasin->ecrire_fichier(octets, services.dossier / fichier_personne_annoncee, false);
  }
  derniere.empreinte = empreinte;
  if (injoignables) {
    derniere.reprise = services.maintenant();
  } else {
    derniere.reprise.reset();
  }
}

}  // namespace orvath::coeur::messagerie
