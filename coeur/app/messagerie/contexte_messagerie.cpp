// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include "coeur/app/messagerie/contexte_messagerie.hpp"

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <algorithm>

#include "coeur/app/messagerie/annuaire_du_coffre.hpp"
#include "coeur/app/messagerie/contenu_a_envoyer.hpp"
#include "coeur/app/messagerie/genres_de_conversation.hpp"
#include "coeur/app/messagerie/index_des_identites.hpp"
#include "coeur/app/messagerie/listes_verifiees.hpp"
#include "coeur/app/messagerie/modifications_de_l_historique.hpp"
#include "coeur/app/messagerie/session_perdue.hpp"
#include "coeur/fil/erreur_fatale.hpp"
#include "coeur/relais/routes.hpp"
#include "protocole/horloge_murale.hpp"

namespace orvath::coeur::messagerie {

namespace {

void verifier_le_fil(const ContexteMessagerie& c) {
  if (c.proprietaire_de_la_file && std::this_thread::get_id() != *c.proprietaire_de_la_file) {
    erreur_fatale("la file d'envoi n'est touchée que du fil maître");
  }
}

bool file_ouverte(const ContexteMessagerie& c) { return c.file && c.proprietaire_de_la_file.has_value(); }

// The stamping date of a departed message: the wall clock in whole
// milliseconds (0 before 1970), in seconds since 2001.
double date_de_depart(const ContexteMessagerie& c) {
  const std::int64_t ms = std::max<std::int64_t>(maintenant_ms(c.etat), 0);
  return static_cast<double>(ms) / 1000.0 - 978307200.0;
}

}  // namespace

ContexteMessagerie::ContexteMessagerie(Parametres p)
    : etat(std::move(p.blob_propre), std::move(p.appareil)),
      disque(std::move(p.disque)),
      moteur(std::move(p.moteur)),
      reserve(std::move(p.reserve)),
      signaler(std::move(p.signaler)),
      monotone(p.monotone ? std::move(p.monotone) : [] { return std::chrono::steady_clock::now(); }) {
  etat.horloge_ms = std::move(p.horloge_ms);
  etat.historique.journal = [d = disque](std::string ligne) {
    if (d) d->magasin().ajouter_au_journal(std::move(ligne));
  };
  etat.historique.vignette_retiree = [d = disque](const Identifiant16& id) {
    if (d) retirer_vignette(*d, id);
  };
  if (disque) {
    reglages_des_conversations = std::make_shared<ReglagesDesConversations>(
        disque->dossier() / nom_fichier_reglages_conversations,
        std::shared_ptr<donnees::Magasin>(disque, &disque->magasin()));
  }
}

ContexteMessagerie::~ContexteMessagerie() {
  if (!echeance_d_enregistrement) return;
  if (!proprietaire_de_la_file || std::this_thread::get_id() == *proprietaire_de_la_file) {
    enregistrer_messagerie(*this);
    return;
  }
  echeance_d_enregistrement.reset();
  enregistrer_annuaire(*this);
  if (etat.historique_charge && disque) enregistrer_messages(*disque, etat.historique);
}

std::shared_ptr<ContexteMessagerie> ContexteMessagerie::creer(Parametres parametres) {
  return std::shared_ptr<ContexteMessagerie>(new ContexteMessagerie(std::move(parametres)));
}

// --- The save sequence ----------------------------------------------------------

void noter_changement_local(ContexteMessagerie& c, std::string_view domaine) {
  if (!c.domaines_a_renvoyer.contains(domaine)) c.domaines_a_renvoyer.emplace(domaine);
  c.dernier_changement_local = c.monotone();
  c.reveil_du_compte->notifier();
}

bool noter_envois_partis(ContexteMessagerie& c) {
  if (!file_ouverte(c)) return false;
  verifier_le_fil(c);
  const std::vector<Identifiant16> partis = std::exchange(c.suivi->partis, {});
  const bool modifie = std::exchange(c.suivi->modifie, false);
  for (const Identifiant16& id : partis) c.etat.historique.noter_date_message(id, date_de_depart(c));
  return !partis.empty() || modifie;
}

void recalculer_file_envoi(ContexteMessagerie& c) {
  if (!file_ouverte(c)) return;
  const IndexDesIdentites index = index_des_identites(c.etat);
  const std::vector<Destinataire> miens = mes_appareils_verifies(c.etat);
  TableParId<std::pair<std::vector<Destinataire>, std::vector<Destinataire>>> table;
  std::vector<Octets> pairs;
  for (const Contact& contact : c.etat.annuaire.contacts) pairs.push_back(empreinte_identite(contact.identity));
  for (const EntreeDeGroupe& g : c.etat.annuaire.groups) pairs.push_back(c.etat.identifiant_du_groupe(g.signe.state));
  for (const Octets& pair : pairs) {
    table.insert_or_assign(identifiant_conversation(index, pair),
                           std::pair{destinataires_de_conversation(c.etat, pair, std::nullopt, false), miens});
  }
  verifier_le_fil(c);
  c.suivi->destinataires = std::move(table);
}

bool enregistrer_annuaire(ContexteMessagerie& c) { return c.disque && sauvegarder_annuaire(*c.disque, c.etat.annuaire); }

void enregistrer_messagerie(ContexteMessagerie& c) {
  c.echeance_d_enregistrement.reset();
  noter_envois_partis(c);
  recalculer_file_envoi(c);
  enregistrer_annuaire(c);
  if (c.etat.historique_charge && c.disque) {
    c.ecriture_des_messages_echouee = !enregistrer_messages(*c.disque, c.etat.historique);
  }
}

void planifier_enregistrement(ContexteMessagerie& c) {
  if (!c.minuterie_active) {
    enregistrer_messagerie(c);
    return;
  }
  if (c.echeance_d_enregistrement) return;
  c.echeance_d_enregistrement = c.monotone() + delai_d_enregistrement;
  c.reveil_du_compte->notifier();
}

void enregistrer_en_attente(ContexteMessagerie& c) {
  if (c.echeance_d_enregistrement) enregistrer_messagerie(c);
}

bool enregistrer_disque(ContexteMessagerie& c) {
  const bool annuaire = enregistrer_annuaire(c);
  if (!c.etat.historique_charge || !c.disque) return false;
  const bool messages = enregistrer_messages(*c.disque, c.etat.historique);
  c.ecriture_des_messages_echouee = !messages;
  return messages && annuaire;
}

void avancer_envois(ContexteMessagerie& c) {
  if (!file_ouverte(c)) return;
  verifier_le_fil(c);
  c.file->rendre_dues();
}

// --- Opening ---------------------------------------------------------------------------

void charger_compte(ContexteMessagerie& c) {
  if (!c.disque) return;
  auto annuaire = lire_annuaire_du_coffre(*c.disque);
  if (auto* lu = std::get_if<Annuaire>(&annuaire)) c.etat.annuaire = std::move(*lu);
  if (!c.etat.historique_charge) c.etat.historique_charge = charger_messages(*c.disque, c.etat.historique);
  // A live position whose time ran out while the program was away ends now.
  terminer_positions_expirees(c.etat.historique, c.maintenant());
}

void charger_file_envoi(ContexteMessagerie& c) {
  if (c.proprietaire_de_la_file || !c.disque) return;
  const std::filesystem::path chemin = c.disque->dossier() / nom_de_la_file;
  file_d_envoi::ContenuDeLaFile contenu;
  const donnees::LectureDeFichier lecture = c.disque->magasin().lire_fichier(chemin);
  if (lecture.est_lu()) {
    auto lu = file_d_envoi::lire_file_d_envoi(lecture.contenu);
    if (lu) {
      contenu = std::move(*lu);
    } else {
      c.disque->magasin().ajouter_au_journal(std::string(nom_de_la_file) + " n'a pas pu être décodé : " +
                                             donnees::erreur_sans_contenu(lu.error().message()));
      c.disque->magasin().mettre_a_l_ecart(chemin);
    }
  }

  std::weak_ptr<ContexteMessagerie> faible = c.weak_from_this();
  std::shared_ptr<SuiviDeFile> suivi = c.suivi;
  const auto dire = [suivi] {
    if (!suivi->observateur) return;
    auto observateur = std::move(suivi->observateur);
    suivi->observateur = nullptr;
    observateur();
    if (!suivi->observateur) suivi->observateur = std::move(observateur);
  };
  file_d_envoi::OperationsDeLExecuteur operations;
  operations.fournir_destinataires =
      [suivi](const Identifiant16& conversation) -> std::optional<file_d_envoi::DestinatairesDeConversation> {
    const auto it = suivi->destinataires.find(conversation);
    if (it == suivi->destinataires.end()) return std::nullopt;
    return file_d_envoi::DestinatairesDeConversation{vers_les_appareils(it->second.first),
                                                     vers_les_appareils(it->second.second)};
  };
  operations.envoyer = [moteur = c.moteur](Envoi envoi, std::vector<DestinataireAppareil> pairs,
                                           std::vector<DestinataireAppareil> miens,
                                           bool silencieux) -> boost::asio::awaitable<BilanDEnvoi> {
    if (!moteur) {
      BilanDEnvoi echec;
      for (const auto& d : pairs) echec.echoues.push_back(d.appareil);
      for (const auto& d : miens) echec.echoues.push_back(d.appareil);
      co_return echec;
    }
    co_return co_await envoyer_contenu(moteur, std::move(pairs), std::move(miens), std::move(envoi), false,
                                       silencieux);
  };
  operations.noter_parti = [suivi, dire](const Identifiant16& id) {
    suivi->partis.push_back(id);
    dire();
  };
  operations.noter_expire = [suivi, dire](const Identifiant16& id) {
    suivi->expires.push_back(id);
    dire();
  };
  operations.signaler = [suivi] { suivi->modifie = true; };
  operations.maintenant = [faible] {
    auto c = faible.lock();
    return c ? c->maintenant() : protocole::secondes_depuis_2001(protocole::millisecondes_unix());
  };
  operations.persister = [disque = c.disque, chemin](std::vector<std::uint8_t> octets) {
    (void)disque->magasin().ecrire_fichier(octets, chemin, false);
  };
  operations.recalculer = [faible] {
    if (auto c = faible.lock()) recalculer_file_envoi(*c);
  };
  c.file = file_d_envoi::Executeur::creer(std::move(operations), c.reserve, std::move(contenu));
  c.proprietaire_de_la_file = std::this_thread::get_id();
  recalculer_file_envoi(c);

  // The queued messages that the history lost come back from their content.
  const IndexDesIdentites index = index_des_identites(c.etat);
  const Identifiant16 moi = c.etat.mon_identifiant_auteur();
  for (const file_d_envoi::EnvoiEnAttente& entree : c.file->file()) {
    if (!entree.message || c.etat.historique.trouver_message(*entree.message)) continue;
    const auto envoi = decoder_envoi(entree.contenu);
    if (!envoi) continue;
    protocole::MessageDeCompte contenu;
    contenu.genre = envoi->genre;
    contenu.id = envoi->id;
    contenu.destination = envoi->destination;
    contenu.creation = envoi->heure;
    contenu.corps = envoi->donnees;
    contenu.reponse = envoi->reference;
    contenu.album = envoi->reference_seconde;
    contenu.annexe = encoder_supplement(envoi->annexe, envoi->etiquette);
    const std::int64_t reference = maintenant_ms(c.etat) + 120'000;
    auto decrit = decrire_corps(contenu, entree.conversation, moi, index, reference);
    if (auto* m = std::get_if<MessageStocke>(&decrit)) c.etat.historique.enregistrer_message(std::move(*m));
  }
  enregistrer_messagerie(c);
  verifier_le_fil(c);
  c.file->reveiller();
}

// --- Sending ------------------------------------------------------------------------------

bool conversation_fermee(const ContexteMessagerie& c, const Identifiant16& conversation) {
  for (const EntreeDeGroupe& g : c.etat.annuaire.groups) {
    const Octets id = c.etat.identifiant_du_groupe(g.signe.state);
    if (id.size() == 16 && std::equal(id.begin(), id.end(), conversation.begin())) return g.left;
  }
  return !pair_de_conversation(c.etat, conversation);
}

bool en_file_d_envoi(const ContexteMessagerie& c, const Identifiant16& message) {
  if (!c.file) return false;
  return std::any_of(c.file->file().begin(), c.file->file().end(),
                     [&](const file_d_envoi::EnvoiEnAttente& e) { return e.message == message; });
}

boost::asio::awaitable<void> expedier_message(ContexteMessagerie& c, MessageStocke message) {
  if (conversation_fermee(c, message.conversation)) co_return;
  const auto contenu = contenu_a_envoyer(c.etat, message, c.disque ? c.disque->dossier() : std::filesystem::path(),
                                         c.maintenant());
  if (!contenu) co_return;
  Envoi envoi = en_envoi(*contenu);
  if (file_d_envoi::mettre_en_file_d_envoi(c.file, envoi, message.id, message.conversation)) {
    planifier_enregistrement(c);
    // Queued means on disk: the opening puts the message back from there.
    auto ecrite = c.file->ecriture_faite();
    co_await std::move(ecrite);
    co_return;
  }
  if (co_await envoyer_sans_file(c, std::move(envoi), message.conversation)) {
    c.etat.historique.noter_date_message(message.id, date_de_depart(c));
  }
}

namespace {

boost::asio::awaitable<bool> envoyer_maintenant(ContexteMessagerie& c, Envoi envoi, Identifiant16 conversation,
                                                bool avec_pairs) {
  const auto pair = pair_de_conversation(c.etat, conversation);
  if (!pair || !c.moteur) co_return false;
  std::vector<DestinataireAppareil> pairs;
  if (avec_pairs) pairs = vers_les_appareils(destinataires_de_conversation(c.etat, *pair, std::nullopt, false));
  std::vector<DestinataireAppareil> miens = vers_les_appareils(mes_appareils_verifies(c.etat));
  const auto cibles_pairs = pairs;
  const BilanDEnvoi bilan =
      co_await envoyer_contenu(c.moteur, std::move(pairs), std::move(miens), std::move(envoi), false, false);
  if (!avec_pairs) co_return true;
  co_return std::any_of(cibles_pairs.begin(), cibles_pairs.end(), [&](const DestinataireAppareil& d) {
    return std::find(bilan.deposes.begin(), bilan.deposes.end(), d.appareil) != bilan.deposes.end();
  });
}

}  // namespace

boost::asio::awaitable<bool> envoyer_sans_file(ContexteMessagerie& c, Envoi envoi, Identifiant16 conversation) {
  co_return co_await envoyer_maintenant(c, std::move(envoi), conversation, true);
}

boost::asio::awaitable<bool> envoyer_a_mes_appareils(ContexteMessagerie& c, Envoi envoi, Identifiant16 conversation) {
  const auto pair = pair_de_conversation(c.etat, conversation);
  if (!pair) co_return false;
  co_await envoyer_message_de_groupe(c, std::move(envoi), destinataires_de_conversation(c.etat, *pair, std::nullopt, true));
  co_return true;
}

boost::asio::awaitable<bool> mettre_en_file_ou_envoyer(ContexteMessagerie& c, Envoi envoi, Identifiant16 conversation) {
  if (file_d_envoi::mettre_en_file_d_envoi(c.file, envoi, std::nullopt, conversation)) {
    planifier_enregistrement(c);
    co_return true;
  }
  co_return co_await envoyer_a_mes_appareils(c, std::move(envoi), conversation);
}

boost::asio::awaitable<BilanDEnvoi> envoyer_message_de_groupe(ContexteMessagerie& c, Envoi envoi,
                                                              std::vector<Destinataire> destinataires) {
  enregistrer_annuaire(c);
  recalculer_file_envoi(c);
  planifier_enregistrement(c);
  if (!c.moteur || destinataires.empty()) co_return BilanDEnvoi{};
  co_return co_await envoyer_par_moteur(c.moteur, std::move(envoi), vers_les_appareils(destinataires), false, false);
}

bool relais_injoignable(const BilanDEnvoi& bilan) {
  return bilan.deposes.empty() && !bilan.echoues.empty() && bilan.injoignables.empty() && bilan.pleines.empty();
}

boost::asio::awaitable<void> synchroniser_jetons_de_boite(ContexteMessagerie& c) {
  if (!c.moteur) co_return;
  const Annuaire& a = c.etat.annuaire;
  std::vector<Octets> ajouter;
  for (const Contact& contact : a.contacts) {
    const Octets empreinte = empreinte_identite(contact.identity);
    const bool bloque = std::find(a.blockedPeople.begin(), a.blockedPeople.end(), empreinte) != a.blockedPeople.end();
    if (!bloque && contact.tokenFromThem.size() == 32) ajouter.push_back(contact.tokenFromThem);
  }
  if (a.selfToken && a.selfToken->size() == 32) ajouter.push_back(*a.selfToken);
  if (a.groupToken && a.groupToken->size() == 32) ajouter.push_back(*a.groupToken);
  std::vector<Octets> retirer;
  for (const Octets& j : a.blocked) {
    if (j.size() == 32) retirer.push_back(j);
  }
  const auto reponse =
      co_await relais::regler_jetons_de_boite(c.moteur->client(), ajouter, retirer, c.moteur->identite().signataires);
  if (!reponse && c.disque) c.disque->plateforme()->journaliser("messagerie : les jetons de la boîte n'ont pas pu être réglés");
}

// --- Deferred effects ------------------------------------------------------------------------

boost::asio::awaitable<void> appliquer_element_synchro(ContexteMessagerie& c) {
  for (;;) {
    std::vector<Effet> effets = std::exchange(c.etat.effets, {});
    if (effets.empty()) co_return;
    bool compte_modifie = false, donnees_modifiees = false, rejouer = false;
    for (Effet& e : effets) {
      if (auto* envoyer = std::get_if<effet::Envoyer>(&e)) {
        effet::Envoyer copie = *envoyer;
        auto envoi = envoyer_message_de_groupe(c, std::move(envoyer->contenu), std::move(envoyer->destinataires));
        const BilanDEnvoi bilan = co_await std::move(envoi);
        if (relais_injoignable(bilan)) c.etat.envois_a_reprendre.push_back(std::move(copie));
      } else if (auto* perdue = std::get_if<effet::SessionPerdue>(&e)) {
        auto reponse = repondre_a_la_session_perdue(c, std::move(perdue->enveloppe));
        co_await std::move(reponse);
      } else if (std::holds_alternative<effet::CompteModifie>(e)) {
        compte_modifie = true;
      } else if (std::holds_alternative<effet::DonneesModifiees>(e)) {
        donnees_modifiees = true;
      } else if (std::holds_alternative<effet::RejouerDeCote>(e)) {
        rejouer = true;
      } else if (auto* ecriture = std::get_if<effet::Ecriture>(&e)) {
        auto& conversation = c.etat.ecritures[ecriture->conversation];
        if (ecriture->drapeau != 0) {
          conversation.insert_or_assign(ecriture->auteur, c.monotone());
        } else {
          conversation.erase(ecriture->auteur);
        }
      }
      // The effects of the history transfer, the verification, presence,
      // stories, spaces and groups come with their subsystems.
    }
    if (compte_modifie || donnees_modifiees) co_await synchroniser_jetons_de_boite(c);
    if (rejouer && c.rejouer_de_cote) co_await c.rejouer_de_cote();
  }
}

}  // namespace orvath::coeur::messagerie
