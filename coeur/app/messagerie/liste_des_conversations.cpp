#include "coeur/app/messagerie/liste_des_conversations.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include <fmt/format.h>

#include "coeur/app/commun/calendrier.hpp"
#include "coeur/app/messagerie/affichage_des_messages.hpp"
#include "coeur/app/messagerie/ecritures.hpp"
#include "coeur/app/messagerie/index_des_identites.hpp"
#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/objet_en_construction.hpp"

namespace orvath::coeur::messagerie {

namespace {

constexpr double depuis_1970 = 978307200.0;

using donnees::ObjetEnConstruction;
using donnees::Valeur;

// A group of the directory with its document decoded once.
struct GroupeLu {
  const EntreeDeGroupe* entree;
  std::optional<Groupe> groupe;
};

}  // namespace

std::string libelle_de_date(double date, std::int64_t decalage, double maintenant) {
  const std::int64_t jour = commun::jour_local(date + depuis_1970, decalage);
  const std::int64_t aujourd_hui = commun::jour_local(maintenant + depuis_1970, decalage);
  if (jour == aujourd_hui) return commun::heure_minutes(decalage, date + depuis_1970);
  if (jour == aujourd_hui - 1) return "Hier";
  if (jour > aujourd_hui - 7) return std::string(commun::nom_du_jour(jour));
  const commun::DateCivile d = commun::date_civile(jour);
  return fmt::format("{:02}/{:02}/{}", d.jour, d.mois, d.annee);
}

std::string texte_de_sourdine(double fin, std::int64_t decalage, double maintenant) {
  if (fin >= limite_sourdine_sans_fin) return "En sourdine";
  const std::int64_t jour = commun::jour_local(fin + depuis_1970, decalage);
  const std::int64_t seconde = commun::seconde_du_jour(fin + depuis_1970, decalage);
  const std::string heure = fmt::format("{}:{:02}", seconde / 3600, (seconde / 60) % 60);
  const std::int64_t aujourd_hui = commun::jour_local(maintenant + depuis_1970, decalage);
  if (jour == aujourd_hui) return "En sourdine jusqu'à " + heure;
  if (jour == aujourd_hui + 1) return "En sourdine jusqu'à demain " + heure;
  const commun::DateCivile d = commun::date_civile(jour);
  return fmt::format("En sourdine jusqu'au {} {} {}", d.jour, commun::mois_abrege(d.mois), heure);
}

std::vector<GroupeADeux> groupes_a_deux(const EtatMessagerie& etat) {
  const IndexDesIdentites index = index_des_identites(etat);
  std::vector<GroupeADeux> resultat;
  for (const EntreeDeGroupe& g : etat.annuaire.groups) {
    if (g.left || g.pending) continue;
    const auto groupe = etat.decoder_groupe(g.signe.state);
    if (!groupe) continue;
    GroupeADeux r;
    r.nom = groupe->nom;
    r.identifiant = groupe->identifiant;
    std::set<Octets> participants;
    for (const MembreDeGroupe& m : groupe->membres) {
      const Octets empreinte = empreinte_identite(m.identite);
      participants.insert(empreinte);
      const Identifiant16 auteur = identifiant_auteur(index, empreinte);
      if (auteur != index.mon_auteur) r.membres.push_back(auteur);
    }
    for (const Octets& invite : g.invited) {
      if (invite.size() == 32) participants.insert(invite);
    }
    participants.erase(index.mon_empreinte);
    if (participants.size() == 1) r.seul_autre = identifiant_auteur(index, *participants.begin());
    resultat.push_back(std::move(r));
  }
  return resultat;
}

std::vector<ResumeConversation> liste_conversations(ContexteMessagerie& c, std::int64_t decalage) {
  EtatMessagerie& etat = c.etat;
  const HistoriqueDesMessages& h = etat.historique;
  const IndexDesIdentites index = index_des_identites(etat);
  const Identifiant16 moi = index.mon_auteur;
  // Now: the wall clock in whole milliseconds, as seconds.
  const double maintenant = static_cast<double>(maintenant_ms(etat)) / 1000.0 - depuis_1970;

  std::vector<GroupeLu> groupes;
  groupes.reserve(etat.annuaire.groups.size());
  TableParId<std::size_t> groupe_par_id;  // the first group of each id
  for (const EntreeDeGroupe& g : etat.annuaire.groups) {
    groupes.push_back({&g, etat.decoder_groupe(g.signe.state)});
    if (groupes.back().groupe) groupe_par_id.try_emplace(groupes.back().groupe->identifiant, groupes.size() - 1);
  }
  // Each contact's digest and ids, computed once.
  struct ContactLu {
    const Contact* contact;
    Identifiant16 auteur;
  };
  TableParId<ContactLu> contact_par_conversation;
  std::vector<Identifiant16> conversations_des_contacts;
  for (const Contact& contact : etat.annuaire.contacts) {
    const Octets empreinte = empreinte_identite(contact.identity);
    const Identifiant16 id = identifiant_conversation(index, empreinte);
    contact_par_conversation.try_emplace(id, ContactLu{&contact, identifiant_auteur(index, empreinte)});
    conversations_des_contacts.push_back(id);
  }

  // The conversations, without duplicates.
  std::vector<Identifiant16> ids;
  TableParId<bool> listees;
  const auto lister = [&](const Identifiant16& id) {
    if (listees.try_emplace(id, true).second) ids.push_back(id);
  };
  for (const auto& entree : h.fils) lister(entree.first);
  for (const Identifiant16& id : conversations_des_contacts) {
    if (!h.cleared.contains(id)) lister(id);
  }
  for (const GroupeLu& g : groupes) {
    if (g.entree->pending || !g.groupe) continue;
    std::set<Octets> participants;
    for (const MembreDeGroupe& m : g.groupe->membres) participants.insert(empreinte_identite(m.identite));
    for (const Octets& invite : g.entree->invited) {
      if (invite.size() == 32) participants.insert(invite);
    }
    participants.erase(index.mon_empreinte);
    if (!g.entree->left && participants.size() == 1) continue;
    if (!h.cleared.contains(g.groupe->identifiant)) lister(g.groupe->identifiant);
  }

  const auto ecrivent = conversations_ou_l_on_ecrit(etat, c.monotone());
  ReglagesDesConversations* reglages = c.reglages_des_conversations.get();

  std::vector<ResumeConversation> resumes;
  resumes.reserve(ids.size());
  for (const Identifiant16& id : ids) {
    ResumeConversation r;
    r.id = id;
    if (const auto g = groupe_par_id.find(id); g != groupe_par_id.end()) {
      const GroupeLu& lu = groupes[g->second];
      r.groupe = true;
      r.titre = lu.groupe->nom;
      r.ferme = lu.entree->left;
      for (const MembreDeGroupe& m : lu.groupe->membres) {
        const Identifiant16 auteur = identifiant_auteur(index, empreinte_identite(m.identite));
        if (auteur != moi) r.membres.push_back(auteur);
      }
      if (!lu.groupe->photo.empty()) r.photo = lu.groupe->photo;
    } else if (const auto ct = contact_par_conversation.find(id); ct != contact_par_conversation.end()) {
      r.titre = nom_du_contact(etat, *ct->second.contact, ct->second.auteur);
      r.membres.push_back(ct->second.auteur);
    }

    if (const auto* fil = h.fil(id); fil && !fil->empty()) {
      if (const MessageStocke* m = h.trouver_message(fil->back())) {
        ApercuDernierMessage d;
        d.id = m->id;
        d.texte = apercu_message(*m);
        d.date = m->sent_at;
        d.quand = libelle_de_date(m->sent_at, decalage, maintenant);
        d.de_moi = m->author == moi;
        d.supprime = m->deleted;
        d.photo = m->text.empty() && m->photo && !m->animated.value_or(false) && !m->video && !m->gif &&
                  !m->document && !m->ephemeral;
        r.dernier = std::move(d);
      }
    }

    if (reglages) {
      if (const auto rg = reglages_de(*reglages, id)) {
        r.epinglee = rg->epingle.has_value();
        r.couper_mentions = rg->mentions_coupees;
        r.sourdine = rg->fin_de_sourdine && *rg->fin_de_sourdine > maintenant;
        if (r.sourdine) r.sourdine_texte = texte_de_sourdine(*rg->fin_de_sourdine, decalage, maintenant);
      }
    }
    r.ecrit = ecrivent.contains(donnees::uuid_en_texte(id));

    // One walk from the newest message down to my read date gives the
    // unread count (others' messages, not deleted) and the mention mark.
    std::int64_t lu_ms = std::numeric_limits<std::int64_t>::min();
    if (const auto t = h.reads.find(id); t != h.reads.end()) {
      if (const auto p = t->second.find(moi); p != t->second.end()) lu_ms = en_millisecondes(p->second);
    }
    if (const auto* fil = h.fil(id)) {
      for (auto it = fil->rbegin(); it != fil->rend(); ++it) {
        const MessageStocke* m = h.trouver_message(*it);
        if (!m) continue;
        if (!(m->sent_at > passe_lointain) || !(en_millisecondes(m->sent_at) > lu_ms)) break;
        if (m->author == moi || m->deleted) continue;
        ++r.non_lus;
        if (!r.mention && m->mentions && me_mentionne(*m, moi)) r.mention = true;
      }
    }
    resumes.push_back(std::move(r));
  }

  std::stable_sort(resumes.begin(), resumes.end(), [](const ResumeConversation& a, const ResumeConversation& b) {
    const double da = a.dernier ? a.dernier->date : std::numeric_limits<double>::lowest();
    const double db = b.dernier ? b.dernier->date : std::numeric_limits<double>::lowest();
    return da > db;
  });
  return resumes;
}

std::string document_des_conversations(const std::vector<ResumeConversation>& resumes) {
  Valeur::Liste liste;
  liste.reserve(resumes.size());
  for (const ResumeConversation& r : resumes) {
    ObjetEnConstruction o(donnees::StrategieDate::MillisecondesDepuis1970);
    donnees::ecrire_champ_texte(o, "id", donnees::uuid_en_texte(r.id));
    donnees::ecrire_champ_texte(o, "titre", r.titre);
    donnees::ecrire_champ_booleen(o, "groupe", r.groupe);
    donnees::ecrire_champ_booleen(o, "ferme", r.ferme);
    donnees::ecrire_champ_valeur(o, "membres", donnees::liste_uuid_en_textes(r.membres));
    if (r.dernier) {
      ObjetEnConstruction d(donnees::StrategieDate::MillisecondesDepuis1970);
      donnees::ecrire_champ_texte(d, "id", donnees::uuid_en_texte(r.dernier->id));
      donnees::ecrire_champ_texte(d, "texte", r.dernier->texte);
      if (!donnees::ecrire_champ_date(d, "date", r.dernier->date)) donnees::ecrire_champ_entier(d, "date", 0);
      donnees::ecrire_champ_texte(d, "quand", r.dernier->quand);
      donnees::ecrire_champ_booleen(d, "deMoi", r.dernier->de_moi);
      donnees::ecrire_champ_booleen(d, "photo", r.dernier->photo);
      donnees::ecrire_champ_booleen(d, "supprime", r.dernier->supprime);
      donnees::ecrire_champ_valeur(o, "dernier", donnees::terminer_variante_structure(std::move(d)));
    }
    donnees::ecrire_champ_entier(o, "nonLus", static_cast<std::int64_t>(r.non_lus));
    donnees::ecrire_champ_booleen(o, "ecrit", r.ecrit);
    donnees::ecrire_champ_booleen(o, "epinglee", r.epinglee);
    donnees::ecrire_champ_booleen(o, "sourdine", r.sourdine);
    donnees::ecrire_champ_texte_optionnel(o, "sourdineTexte", r.sourdine_texte);
    donnees::ecrire_champ_booleen(o, "couperMentions", r.couper_mentions);
    donnees::ecrire_champ_booleen(o, "mention", r.mention);
    donnees::ecrire_champ_octets_optionnel(o, "photo", r.photo);
    liste.push_back(donnees::terminer_variante_structure(std::move(o)));
  }
  auto texte = donnees::ecrire_valeur_texte(Valeur(std::move(liste)));
  return texte ? std::move(*texte) : std::string("[]");
}

std::uint64_t total_non_lus(const std::vector<Identifiant16>& conversations, const HistoriqueDesMessages& h,
                            const Identifiant16& lecteur) {
  std::uint64_t total = 0;
  for (const Identifiant16& c : conversations) total += h.nombre_non_lus(c, lecteur);
  return total;
}

}  // namespace orvath::coeur::messagerie
