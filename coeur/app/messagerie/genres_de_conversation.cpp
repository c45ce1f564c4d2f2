#include "coeur/app/messagerie/genres_de_conversation.hpp"

#include <algorithm>
#include <array>

#include "coeur/app/messagerie/corps_de_conversation.hpp"
#include "coeur/app/messagerie/listes_verifiees.hpp"
#include "coeur/app/messagerie/mentions_privees.hpp"
#include "coeur/app/messagerie/modifications_de_l_historique.hpp"
#include "coeur/messagerie/contenu.hpp"
#include "donnees/foundation_json/lecture.hpp"
#include "protocole/communaute.hpp"
#include "protocole/compte.hpp"
#include "protocole/hachage.hpp"
#include "protocole/horloge_murale.hpp"
#include "protocole/piece.hpp"
#include "protocole/utf8.hpp"

namespace orvath::coeur::messagerie {

namespace {

using protocole::VueOctets;

constexpr double avance_max = 120.0;
constexpr std::int64_t dimension_max = 20000;

bool memes(VueOctets a, VueOctets b) noexcept { return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin()); }

double date_de_creation(const protocole::MessageDeCompte& m) {
  return protocole::secondes_depuis_2001(static_cast<std::int64_t>(m.creation));
}

void noter_si_annuaire_change(EtatMessagerie& etat, const Annuaire& avant, double maintenant) {
  if (etat.annuaire == avant) return;
  if (etat.services_de_synchro) etat.services_de_synchro->noter_changements_contacts(etat.annuaire, avant, maintenant);
  etat.effets.emplace_back(effet::CompteModifie{});
}

// A found message is in this conversation, and by this author.
const MessageStocke* message_de(const EtatMessagerie& etat, const Identifiant16& id, const ContexteDeConversation& c,
                                bool meme_auteur) {
  const MessageStocke* m = etat.historique.trouver_message(id);
  if (!m || m->conversation != c.conversation) return nullptr;
  if (meme_auteur && m->author != c.auteur) return nullptr;
  return m;
}

void accuser(EtatMessagerie& etat, const protocole::MessageDeCompte& m, const ContexteDeConversation& c, bool lecture,
             double maintenant) {
  const std::vector<Identifiant16> ids = protocole::decoder_liste_identifiants(m.corps);
  if (lecture) {
    etat.historique.noter_lecture(c.conversation, c.auteur, ids, passe_lointain, maintenant);
    return;
  }
  std::optional<double> derniere;
  for (const Identifiant16& id : ids) {
    if (const MessageStocke* trouve = message_de(etat, id, c, false)) {
      derniere = std::max(derniere.value_or(trouve->sent_at), trouve->sent_at);
    }
  }
  if (derniere) etat.historique.noter_remise_par_personne(c.conversation, c.auteur, *derniere, maintenant);
}

void mettre_a_jour_profil(EtatMessagerie& etat, VueOctets s, VueOctets corps, double maintenant) {
  const auto profil = lire_corps_profil(corps);
  if (!profil) return;
  const Annuaire avant = etat.annuaire;
  if (Contact* contact = trouver_contact(etat.annuaire.contacts, s)) {
    contact->name = profil->nom;
    contact->company = profil->entreprise.empty() ? std::nullopt : std::optional<std::string>(profil->entreprise);
  }
  const Octets cle(s.begin(), s.end());
  if (!profil->photo.empty()) definir_paire(etat.annuaire.peerPhotos, cle, profil->photo);
  if (!profil->theme.empty()) {
    definir_paire(etat.annuaire.peerThemes, cle, profil->theme);
  } else {
    retirer_paire(etat.annuaire.peerThemes, cle);
  }
  noter_si_annuaire_change(etat, avant, maintenant);
}

void mettre_a_jour_appareils(EtatMessagerie& etat, VueOctets s, VueOctets corps, double maintenant) {
  auto valeur = donnees::lire_valeur_octets(corps);
  if (!valeur) return;
  auto cles = donnees::lire_cles_publiques(std::move(*valeur));
  if (!cles) return;
  const Annuaire avant = etat.annuaire;
  if (Contact* contact = trouver_contact(etat.annuaire.contacts, s)) {
    // The received list replaces the stored one only when it is signed by
    // the contact's identity, newer, and names no removed device.
    const auto actuelle = appareils_verifies(contact->devices, contact->identity);
    if (appareils_du_contact(*cles, actuelle, contact->identity, etat.annuaire.removedDevices)) {
      contact->devices = std::move(*cles);
    }
  }
  noter_si_annuaire_change(etat, avant, maintenant);
}

void lier_personne_de_communaute(EtatMessagerie& etat, VueOctets identite, VueOctets personne, double maintenant) {
  if (identite.size() != 32) return;
  Contact* contact = trouver_contact(etat.annuaire.contacts, identite);
  if (!contact || contact->communityPerson) return;
  for (const Contact& autre : etat.annuaire.contacts) {
    if (autre.communityPerson && memes(*autre.communityPerson, personne)) return;
  }
  const Annuaire avant = etat.annuaire;
  contact->communityPerson = Octets(personne.begin(), personne.end());
  if (etat.annuaire == avant) return;
  noter_si_annuaire_change(etat, avant, maintenant);
  if (etat.ecouteur_contacts) etat.ecouteur_contacts();
}

IssueDeReception nouveau_message(EtatMessagerie& etat, const EnveloppeOuverte& e, const ContexteDeConversation& c,
                                 MessageStocke message, double maintenant) {
  if (etat.historique.trouver_message(message.id)) return Traite{};
  const Identifiant16 id = message.id;
  const bool de_mon_compte = message.author == c.index->mon_auteur;
  etat.historique.enregistrer_message(std::move(message));
  const MessageStocke* stocke = etat.historique.trouver_message(id);
  if (!stocke) return Traite{};  // dropped by the clearing rule
  if (de_mon_compte) {
    // My own message, from another of my devices: it left, and I read it.
    const double date = stocke->sent_at;
    etat.historique.noter_date_message(id, maintenant);
    etat.historique.noter_date_par_personne(c.conversation, c.index->mon_auteur, date, maintenant);
    return Traite{};
  }
  etat.effets.emplace_back(effet::Ecriture{0, c.conversation, c.auteur});
  etat.nouveaux_messages.push_back(id);
  const VueOctets d = e.contenu.destination;
  const Octets cible = d.size() == 16 ? Octets(d.begin(), d.end()) : e.identite;
  const std::array<Identifiant16, 1> ids{id};
  const std::int64_t ms = c.maintenant_ms;
  Envoi recu = nouvel_envoi("recu", cible, protocole::encoder_liste_octets(ids),
                            SourcesDuContenu{[ms] { return static_cast<std::uint64_t>(std::max<std::int64_t>(ms, 0)); }});
  etat.effets.emplace_back(effet::Envoyer{std::move(recu), destinataires_de_conversation(etat, cible, std::nullopt, false)});
  return Nouveau{id};
}

// The stored reference of an attachment descriptor.
ReferenceDePiece reference_depuis_descripteur(const protocole::DescripteurPiece& d, std::int64_t largeur,
                                              std::int64_t hauteur) {
  ReferenceDePiece r;
  r.id = protocole::en_hexa(d.identifiant);
  r.key = Octets(d.cle.data(), d.cle.data() + d.cle.size());
  r.token = Octets(d.secret_lecture.begin(), d.secret_lecture.end());
  r.digest = Octets(d.empreinte.begin(), d.empreinte.end());
  r.parts = static_cast<std::int64_t>(d.morceaux);
  r.size = static_cast<std::int64_t>(d.taille);
  r.width = std::clamp<std::int64_t>(largeur, 0, dimension_max);
  r.height = std::clamp<std::int64_t>(hauteur, 0, dimension_max);
  return r;
}

std::optional<std::int64_t> entier(VueOctets champ) {
  const auto n = protocole::lire_entier_canonique(champ);
  if (!n) return std::nullopt;
  return static_cast<std::int64_t>(*n);
}

std::optional<std::string> texte(VueOctets champ) {
  if (!protocole::est_utf8(champ)) return std::nullopt;
  return std::string(protocole::texte_de(champ));
}

std::optional<DescriptionGif> gif_de(VueOctets champ) {
  auto c = protocole::decoder_canonique(champ, 5);
  if (!c) return std::nullopt;
  auto id = texte((*c)[0]), adresse = texte((*c)[1]), apercu = texte((*c)[2]);
  auto largeur = entier((*c)[3]), hauteur = entier((*c)[4]);
  if (!id || !adresse || !apercu || !largeur || !hauteur) return std::nullopt;
  return DescriptionGif{*id, *adresse, *apercu, *largeur, *hauteur};
}

// "photo": thumbnail, descriptor or empty, width, height, caption, GIF or empty.
bool lire_photo(const protocole::MessageDeCompte& m, MessageStocke& r) {
  auto c = protocole::decoder_canonique(m.corps, 6);
  if (!c) return false;
  auto largeur = entier((*c)[2]), hauteur = entier((*c)[3]);
  auto legende = texte((*c)[4]);
  if (!largeur || !hauteur || !legende) return false;
  if (!(*c)[0].empty()) r.photo = Octets((*c)[0].begin(), (*c)[0].end());
  if (!(*c)[1].empty()) {
    const auto d = protocole::lire_descripteur_piece((*c)[1]);
    if (!d) return false;
    r.file = reference_depuis_descripteur(*d, *largeur, *hauteur);
  }
  r.text = std::move(*legende);
  if (!(*c)[5].empty()) {
    r.gif = gif_de((*c)[5]);
    if (!r.gif) return false;
  }
  if (protocole::lire_annexe(m.annexe).etiquette == "gif") r.animated = true;
  return true;
}

// "ephemere": "photo" or "video", descriptor, width, height, seconds.
bool lire_ephemere(const protocole::MessageDeCompte& m, MessageStocke& r) {
  auto c = protocole::decoder_canonique(m.corps, 5);
  if (!c) return false;
  const std::string_view genre = protocole::texte_de((*c)[0]);
  const auto d = protocole::lire_descripteur_piece((*c)[1]);
  auto largeur = entier((*c)[2]), hauteur = entier((*c)[3]), secondes = entier((*c)[4]);
  if ((genre != "photo" && genre != "video") || !d || !largeur || !hauteur || !secondes) return false;
  r.file = reference_depuis_descripteur(*d, *largeur, *hauteur);
  r.ephemeral = MediaEphemere{genre == "video", *secondes, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  return true;
}

PointPosition point_stocke(const PointDePosition& p) { return {p.latitude, p.longitude, p.precision, p.date}; }

// A copy of my message, or of the author's, changed by `changer` and
// stored again.
template <class F>
void modifier(EtatMessagerie& etat, const MessageStocke& m, F&& changer) {
  MessageStocke copie = m;
  if (changer(copie)) etat.historique.enregistrer_message(std::move(copie));
}

}  // namespace

CorpsDecrit decrire_corps(const protocole::MessageDeCompte& m, const Identifiant16& conversation,
                          const Identifiant16& auteur, const IndexDesIdentites& index, std::int64_t maintenant_ms) {
  const std::string_view k = m.genre;
  const bool position = k == "position";
  std::optional<CorpsPosition> corps_position;
  if (position) {
    corps_position = lire_corps_position(m.corps);
    // Only the start of a sharing is a message; its end is a signal.
    if (corps_position && corps_position->phase != "debut") return PasUnCorps{};
    if (!corps_position) return CorpsIllisible{};
  } else if (k != "texte" && k != "photo" && k != "video" && k != "audio" && k != "gif" && k != "fichier" &&
             k != "ephemere") {
    return PasUnCorps{};
  }
  if (m.id.size() != 16) return CorpsIllisible{};
  MessageStocke r;
  std::copy(m.id.begin(), m.id.end(), r.id.begin());
  r.conversation = conversation;
  r.author = auteur;
  r.sent_at = std::min(date_de_creation(m), protocole::secondes_depuis_2001(maintenant_ms) + avance_max);
  if (m.reponse.size() == 16) r.reply_to.emplace(), std::copy(m.reponse.begin(), m.reponse.end(), r.reply_to->begin());
  if (k == "texte") {
    auto t = texte(m.corps);
    if (!t) return CorpsIllisible{};
    r.text = std::move(*t);
    r.mentions = mentions_recues(protocole::lire_annexe(m.annexe).mentions, r.text, index);
  } else if (k == "photo") {
    if (!lire_photo(m, r)) return CorpsIllisible{};
    if (m.album.size() == 16) r.album.emplace(), std::copy(m.album.begin(), m.album.end(), r.album->begin());
  } else if (k == "ephemere") {
    if (!lire_ephemere(m, r)) return CorpsIllisible{};
  } else if (position) {
    if (!memes(corps_position->partage, m.id)) return CorpsIllisible{};
    if (corps_position->fin != 0 && corps_position->fin <= m.creation) return CorpsIllisible{};
    r.reply_to.reset();
    PartagePosition p;
    if (corps_position->fin != 0) {
      p.until = protocole::secondes_depuis_2001(static_cast<std::int64_t>(corps_position->fin));
    }
    if (corps_position->point) p.point = point_stocke(*corps_position->point);
    r.location = std::move(p);
  } else {
    // "video", "audio", "gif" and "fichier" have body readers of their own
    // that come with the content subsystem; until then such a body cannot
    // be read, so nothing is stored.
    return CorpsIllisible{};
  }
  return r;
}

IssueDeReception appliquer_genre_de_conversation(EtatMessagerie& etat, const EnveloppeOuverte& e,
                                                 const ContexteDeConversation& c) {
  const protocole::MessageDeCompte& m = e.contenu;
  const double maintenant = protocole::secondes_depuis_2001(c.maintenant_ms);
  const VueOctets s = e.identite;

  CorpsDecrit decrit = decrire_corps(m, c.conversation, c.auteur, *c.index, c.maintenant_ms);
  if (auto* message = std::get_if<MessageStocke>(&decrit)) return nouveau_message(etat, e, c, std::move(*message), maintenant);
  if (std::holds_alternative<CorpsIllisible>(decrit)) return Traite{};

  const std::string_view k = m.genre;
  const double creation = date_de_creation(m);
  if (k == "lu") {
    if (c.de_moi) {
      etat.historique.noter_lecture(c.conversation, c.index->mon_auteur, protocole::decoder_liste_identifiants(m.corps),
                                    passe_lointain, maintenant);
    } else {
      accuser(etat, m, c, true, maintenant);
    }
  } else if (k == "recu") {
    if (!c.de_moi) accuser(etat, m, c, false, maintenant);
  } else if (k == "ecrit") {
    if (!c.de_moi) etat.effets.emplace_back(effet::Ecriture{1, c.conversation, c.auteur});
  } else if (k == "profil") {
    if (!c.de_moi) mettre_a_jour_profil(etat, s, m.corps, maintenant);
  } else if (k == "position") {
    const auto p = lire_corps_position(m.corps);
    if (p && p->phase == "fin") arreter_partage_position(etat.historique, p->partage, c.auteur, c.conversation, creation);
  } else if (k == "position-point") {
    if (const auto p = lire_corps_point_de_position(m.corps)) {
      noter_point_position(etat.historique, p->partage, point_stocke(p->point), c.auteur, c.conversation, maintenant);
    }
  } else if (k == "reaction") {
    if (const auto r = lire_corps_identifiant_et_texte(m.corps)) {
      if (message_de(etat, r->id, c, false)) {
        etat.historique.appliquer_reaction(r->texte.empty() ? std::nullopt : std::optional<std::string>(r->texte),
                                           r->id, c.auteur);
      }
    }
  } else if (k == "presence") {
    if (!c.de_moi && c.index->est_contact(s)) {
      if (auto t = protocole::lire_texte_simple(m.corps)) {
        etat.effets.emplace_back(effet::PresenceRecue{std::move(*t), e.identite, creation});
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
      const MessageStocke* cible = message_de(etat, ids.front(), c, true);
      if (cible && !cible->deleted) {
        supprimer_message(etat.historique, ids.front(), maintenant);
        etat.noter_message_supprime(ids.front());
      }
    }
  } else if (k == "apercu-lien") {
    if (const auto corps = lire_corps_apercu(m.corps)) {
      const MessageStocke* cible = message_de(etat, corps->id, c, true);
      if (cible && !cible->deleted) {
        if (auto apercu = valider_apercu_lien(corps->apercu, cible->text)) {
          modifier(etat, *cible, [&](MessageStocke& copie) {
            copie.link = ApercuLienStocke{apercu->url, apercu->titre, apercu->resume, apercu->site,
                                          apercu->image.empty() ? std::nullopt : std::optional<Octets>(apercu->image)};
            return true;
          });
        }
      }
    }
  } else if (k == "modification") {
    if (const auto corps = lire_corps_identifiant_et_texte(m.corps)) {
      const MessageStocke* cible = message_de(etat, corps->id, c, true);
      if (cible && !cible->deleted) {
        auto mentions = mentions_recues(protocole::lire_annexe(m.annexe).mentions, corps->texte, *c.index);
        if (corps->texte != cible->text || mentions != cible->mentions) {
          modifier(etat, *cible, [&](MessageStocke& copie) {
            copie.text = corps->texte;
            copie.mentions = std::move(mentions);
            copie.edited = creation;
            return true;
          });
        }
      }
    }
  } else if (k == "verification") {
    if (!c.de_moi) {
      if (m.corps.empty()) {
        etat.effets.emplace_back(effet::DemandeDeVerification{e.identite, e.appareil});
      } else {
        etat.effets.emplace_back(effet::VerificationRecue{e.identite, m.corps});
      }
    }
  } else if (k == "verification-confirmee") {
    if (!c.de_moi) {
      if (auto t = protocole::lire_texte_simple(m.corps)) {
        etat.effets.emplace_back(effet::ConfirmationRecue{e.identite, std::move(*t)});
      }
    }
  } else if (k == "ephemere-ouverte" || k == "ephemere-capture") {
    for (const Identifiant16& id : protocole::decoder_liste_identifiants(m.corps)) {
      const MessageStocke* cible = message_de(etat, id, c, false);
      if (!cible || !cible->ephemeral) continue;
      modifier(etat, *cible, [&](MessageStocke& copie) {
        auto& date = k == "ephemere-capture" ? copie.ephemeral->captured : copie.ephemeral->opened;
        if (date) return false;
        date = creation;
        return true;
      });
    }
  } else if (k == "communaute-personne") {
    if (!c.de_moi) {
      if (const auto personne = protocole::verifier_personne_messagerie(m.corps, s)) {
        lier_personne_de_communaute(etat, s, *personne, maintenant);
      }
    }
  } else if (k == "appel-offre" || k == "appel-sonne" || k == "appel-reponse" || k == "appel-fin" ||
             k == "appel-present" || k == "appel-relance") {
    etat.signaux_d_appel.ajouter({m, e.identite, e.appareil, c.conversation, c.de_moi});
  }
  // "jeton" is read and kept as it is: nothing of the reception uses it.
  return Traite{};
}

}  // namespace orvath::coeur::messagerie
