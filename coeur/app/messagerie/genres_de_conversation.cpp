#include "coeur/app/messagerie/genres_de_conversation.hpp"

#include <algorithm>

#include "coeur/app/messagerie/corps_de_conversation.hpp"
#include "coeur/messagerie/nouvel_envoi.hpp"
#include "donnees/cles_publiques.hpp"
#include "donnees/foundation_json/lecture.hpp"
#include "protocole/communaute.hpp"
#include "protocole/compte.hpp"
#include "protocole/horloge_murale.hpp"
#include "protocole/utf8.hpp"

namespace orvath::coeur::messagerie {

namespace {

using protocole::VueOctets;

constexpr double avance_max = 120.0;

bool memes(VueOctets a, VueOctets b) noexcept {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

double date_de_creation(const protocole::MessageDeCompte& m) {
  return protocole::secondes_depuis_2001(static_cast<std::int64_t>(m.creation));
}

void noter_si_annuaire_change(EtatMessagerie& etat, const Annuaire& avant, double maintenant) {
  if (etat.annuaire == avant) return;
  if (etat.services_de_synchro) {
    etat.services_de_synchro->noter_changements_contacts(etat.annuaire, avant, maintenant);
  }
  etat.elements_synchro.emplace_back(synchro::ContactsModifies{});
}

// A found message is in this conversation, and by this author.
const MessageEnregistre* message_de(const EtatMessagerie& etat, const Identifiant16& id,
                                    const ContexteDeConversation& c, bool meme_auteur) {
  const MessageEnregistre* m = etat.historique.trouver_message(id);
  if (!m || m->conversation != c.conversation) return nullptr;
  if (meme_auteur && m->auteur != c.auteur) return nullptr;
  return m;
}

void accuser(EtatMessagerie& etat, const protocole::MessageDeCompte& m,
             const ContexteDeConversation& c, bool lecture, double maintenant) {
  const std::vector<Identifiant16> ids = protocole::decoder_liste_identifiants(m.corps);
  std::optional<double> derniere;
  for (const Identifiant16& id : ids) {
    if (const MessageEnregistre* trouve = message_de(etat, id, c, false)) {
      derniere = std::max(derniere.value_or(trouve->date), trouve->date);
    }
  }
  if (!derniere) return;
  if (lecture) {
    etat.historique.noter_date_par_personne(c.conversation, c.auteur, *derniere, maintenant);
  } else {
    etat.historique.noter_reception_par_personne(c.conversation, c.auteur, *derniere, maintenant);
  }
}

void mettre_a_jour_profil(EtatMessagerie& etat, VueOctets s, VueOctets corps, double maintenant) {
  const auto profil = lire_corps_profil(corps);
  if (!profil) return;
  const Annuaire avant = etat.annuaire;
  if (donnees::Contact* contact = trouver_contact(etat.annuaire.contacts, s)) {
    contact->name = profil->nom;
    contact->company = profil->entreprise.empty() ? std::nullopt
                                                   : std::optional<std::string>(profil->entreprise);
  }
  const Octets cle(s.begin(), s.end());
  if (!profil->photo.empty()) etat.annuaire.photos.insert_or_assign(cle, profil->photo);
  if (!profil->theme.empty()) {
    etat.annuaire.themes.insert_or_assign(cle, profil->theme);
  } else {
    etat.annuaire.themes.erase(cle);
  }
  noter_si_annuaire_change(etat, avant, maintenant);
}

void mettre_a_jour_appareils(EtatMessagerie& etat, VueOctets s, VueOctets corps,
                             double maintenant) {
  auto valeur = donnees::lire_valeur_octets(corps);
  if (!valeur) return;
  auto cles = donnees::lire_cles_publiques(std::move(*valeur));
  if (!cles) return;
  const Annuaire avant = etat.annuaire;
  if (donnees::Contact* contact = trouver_contact(etat.annuaire.contacts, s)) {
    // The received list replaces the stored one only when it is signed by
    // the contact's identity and names it.
    if (appareils_verifies(*cles, contact->identity)) contact->devices = std::move(*cles);
  }
  noter_si_annuaire_change(etat, avant, maintenant);
  etat.elements_synchro.emplace_back(synchro::AppareilsModifies{});
}

void lier_personne_de_communaute(EtatMessagerie& etat, VueOctets identite, VueOctets personne,
                                 double maintenant) {
  if (identite.size() != 32) return;
  donnees::Contact* contact = trouver_contact(etat.annuaire.contacts, identite);
  if (!contact || contact->communityPerson) return;
  for (const donnees::Contact& autre : etat.annuaire.contacts) {
    if (autre.communityPerson && memes(*autre.communityPerson, personne)) return;
  }
  const Annuaire avant = etat.annuaire;
  contact->communityPerson = Octets(personne.begin(), personne.end());
  if (etat.annuaire == avant) return;
  noter_si_annuaire_change(etat, avant, maintenant);
  if (etat.ecouteur_contacts) etat.ecouteur_contacts(etat.index_des_identites());
}

IssueDeReception nouveau_message(EtatMessagerie& etat, const protocole::EnveloppeOuverte& e,
                                 const ContexteDeConversation& c, MessageEnregistre message,
                                 double maintenant) {
  if (etat.historique.trouver_message(message.id)) return Traite{};
  auto prepare = etat.historique.chercher_message_reponse(std::move(message));
  if (!prepare) return Traite{};
  const Identifiant16 id = prepare->id;
  const double date = prepare->date;
  const bool de_mon_compte = prepare->auteur == c.index->auteur_propre;
  etat.historique.message_avec_etat(std::move(*prepare));
  if (de_mon_compte) {
    etat.historique.noter_date_message(id, maintenant);
    etat.historique.noter_date_par_personne(c.conversation, c.index->auteur_propre, date,
                                            maintenant);
    return Traite{};
  }
  etat.elements_synchro.emplace_back(synchro::EcritureEnCours{0, c.conversation, c.auteur});
  etat.nouveaux_messages.push_back(id);
  const VueOctets d = e.contenu.destination;
  const Octets cible = d.size() == 16 ? Octets(d.begin(), d.end()) : e.identite;
  const std::array<Identifiant16, 1> ids{id};
  synchro::AccuseAEnvoyer accuse{
      nouvel_envoi("recu", cible, protocole::encoder_liste_octets(ids), c.maintenant_ms),
      etat.destinataires_de_conversation(cible, e.identite)};
  etat.elements_synchro.emplace_back(std::move(accuse));
  return Nouveau{id};
}

}  // namespace

CorpsDecrit decrire_corps(const protocole::MessageDeCompte& m, const Identifiant16& conversation,
                          const Identifiant16& auteur, std::int64_t maintenant_ms) {
  const std::string_view k = m.genre;
  const bool position = k == "position";
  std::optional<CorpsPosition> corps_position;
  if (position) {
    corps_position = lire_corps_position(m.corps);
    // Only the start of a sharing is a message; its end is a signal.
    if (corps_position && corps_position->phase != "debut") return PasUnCorps{};
    if (!corps_position) return CorpsIllisible{};
  } else if (k != "texte" && k != "photo" && k != "video" && k != "audio" && k != "gif" &&
             k != "fichier" && k != "ephemere") {
    return PasUnCorps{};
  }
  MessageEnregistre r;
  std::copy(m.id.begin(), m.id.end(), r.id.begin());
  r.conversation = conversation;
  r.auteur = auteur;
  r.genre = m.genre;
  r.date = std::min(date_de_creation(m), protocole::secondes_depuis_2001(maintenant_ms) + avance_max);
  r.corps = m.corps;
  if (m.reponse.size() == 16) r.reponse = m.reponse;
  if (m.album.size() == 16) r.album = m.album;
  if (k == "texte") {
    if (!protocole::est_utf8(m.corps)) return CorpsIllisible{};
    r.texte.assign(protocole::texte_de(m.corps));
    r.mentions = protocole::lire_annexe(m.annexe).mentions;
  } else if (k == "photo") {
    if (!protocole::decoder_canonique(m.corps, 6)) return CorpsIllisible{};
  } else if (k == "ephemere") {
    if (!protocole::decoder_canonique(m.corps, 5)) return CorpsIllisible{};
  } else if (position) {
    if (!memes(corps_position->partage, m.id)) return CorpsIllisible{};
    if (corps_position->fin != 0 && corps_position->fin <= m.creation) return CorpsIllisible{};
    r.position = true;
    if (corps_position->fin != 0) {
      r.fin_prevue = protocole::secondes_depuis_2001(static_cast<std::int64_t>(corps_position->fin));
    }
    if (corps_position->point) r.points.push_back(*corps_position->point);
  } else {
    // "video", "audio", "gif" and "fichier" have body readers of their own
    // that come with the content subsystem; until then such a body cannot
    // be read, so nothing is stored.
    return CorpsIllisible{};
  }
  return r;
}

IssueDeReception appliquer_genre_de_conversation(EtatMessagerie& etat,
                                                 const protocole::EnveloppeOuverte& e,
                                                 const ContexteDeConversation& c) {
  const protocole::MessageDeCompte& m = e.contenu;
  const double maintenant = protocole::secondes_depuis_2001(c.maintenant_ms);
  const VueOctets s = e.identite;

  CorpsDecrit decrit = decrire_corps(m, c.conversation, c.auteur, c.maintenant_ms);
  if (auto* message = std::get_if<MessageEnregistre>(&decrit)) {
    return nouveau_message(etat, e, c, std::move(*message), maintenant);
  }
  if (std::holds_alternative<CorpsIllisible>(decrit)) return Traite{};

  const std::string_view k = m.genre;
  const double creation = date_de_creation(m);
  if (k == "lu") {
    if (c.de_moi) {
      etat.historique.noter_lu_par_moi(c.conversation, c.index->auteur_propre,
                                       protocole::decoder_liste_identifiants(m.corps), creation,
                                       maintenant);
    } else {
      accuser(etat, m, c, true, maintenant);
    }
  } else if (k == "recu") {
    if (!c.de_moi) accuser(etat, m, c, false, maintenant);
  } else if (k == "ecrit") {
    if (!c.de_moi) {
      etat.elements_synchro.emplace_back(synchro::EcritureEnCours{1, c.conversation, c.auteur});
    }
  } else if (k == "profil") {
    if (!c.de_moi) mettre_a_jour_profil(etat, s, m.corps, maintenant);
  } else if (k == "position") {
    const auto p = lire_corps_position(m.corps);
    if (p && p->phase == "fin") {
      etat.historique.terminer_position(p->partage, c.auteur, c.conversation, creation);
    }
  } else if (k == "position-point") {
    if (const auto p = lire_corps_point_de_position(m.corps)) {
      etat.historique.noter_point_de_position(p->point, p->partage, c.auteur, maintenant,
                                              c.conversation);
    }
  } else if (k == "reaction") {
    if (const auto r = lire_corps_identifiant_et_texte(m.corps)) {
      if (message_de(etat, r->id, c, false)) {
        etat.historique.noter_reaction(
            r->texte.empty() ? std::nullopt : std::optional<std::string>(r->texte), r->id,
            c.auteur);
      }
    }
  } else if (k == "presence") {
    if (!c.de_moi && c.index->contact(s)) {
      if (auto texte = protocole::lire_texte_simple(m.corps)) {
        etat.elements_synchro.emplace_back(
            synchro::PresenceRecue{std::move(*texte), e.identite, creation});
      }
    }
  } else if (k == "appareils") {
    if (!c.de_moi) mettre_a_jour_appareils(etat, s, m.corps, maintenant);
  } else if (k == "effacement") {
    if (c.de_moi) {
      etat.historique.retirer_du_fil(c.conversation, creation);
      auto& effacees = etat.conversations_effacees;
      if (std::find(effacees.begin(), effacees.end(), c.conversation) == effacees.end()) {
        effacees.push_back(c.conversation);
      }
    }
  } else if (k == "suppression") {
    const std::vector<Identifiant16> ids = protocole::decoder_liste_identifiants(m.corps);
    if (!ids.empty()) {
      const MessageEnregistre* cible = message_de(etat, ids.front(), c, true);
      if (cible && !cible->supprime_le) {
        etat.historique.noter_date_element(ids.front(), maintenant);
        etat.noter_message_supprime(ids.front());
      }
    }
  } else if (k == "apercu-lien") {
    if (const auto corps = lire_corps_apercu(m.corps)) {
      const MessageEnregistre* cible = message_de(etat, corps->id, c, true);
      if (cible && !cible->supprime_le) {
        if (auto apercu = valider_apercu_lien(corps->apercu, cible->texte)) {
          MessageEnregistre modifie = *cible;
          modifie.apercu = std::move(*apercu);
          etat.historique.message_avec_etat(std::move(modifie));
        }
      }
    }
  } else if (k == "modification") {
    if (const auto corps = lire_corps_identifiant_et_texte(m.corps)) {
      const MessageEnregistre* cible = message_de(etat, corps->id, c, true);
      if (cible && !cible->supprime_le) {
        const Octets mentions = protocole::lire_annexe(m.annexe).mentions;
        if (corps->texte != cible->texte || mentions != cible->mentions) {
          MessageEnregistre modifie = *cible;
          modifie.texte = corps->texte;
          modifie.mentions = mentions;
          modifie.modifie_le = creation;
          etat.historique.message_avec_etat(std::move(modifie));
        }
      }
    }
  } else if (k == "verification") {
    if (!c.de_moi) {
      if (m.corps.empty()) {
        etat.elements_synchro.emplace_back(synchro::VerificationDemandee{e.identite, e.appareil});
      } else {
        etat.elements_synchro.emplace_back(synchro::VerificationRecue{e.identite, m.corps});
      }
    }
  } else if (k == "verification-confirmee") {
    if (!c.de_moi) {
      if (auto texte = protocole::lire_texte_simple(m.corps)) {
        etat.elements_synchro.emplace_back(
            synchro::VerificationConfirmee{e.identite, std::move(*texte)});
      }
    }
  } else if (k == "ephemere-ouverte" || k == "ephemere-capture") {
    etat.historique.noter_ephemere(protocole::decoder_liste_identifiants(m.corps), c.conversation,
                                   c.index->auteur_propre, creation, c.de_moi,
                                   k == "ephemere-capture" ? 1 : 0);
  } else if (k == "communaute-personne") {
    if (!c.de_moi) {
      if (const auto personne = protocole::verifier_personne_messagerie(m.corps, s)) {
        lier_personne_de_communaute(etat, s, *personne, maintenant);
      }
    }
  } else if (k == "appel-offre" || k == "appel-sonne" || k == "appel-reponse" ||
             k == "appel-fin" || k == "appel-present" || k == "appel-relance") {
    etat.signaux_d_appel.ajouter({m, e.identite, e.appareil, c.conversation, c.de_moi});
  }
  // "jeton" is read and kept as it is: nothing of the reception uses it.
  return Traite{};
}

}  // namespace orvath::coeur::messagerie
