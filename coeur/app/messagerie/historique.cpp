#include "coeur/app/messagerie/historique.hpp"

#include <algorithm>
#include <cmath>

namespace orvath::coeur::messagerie {

namespace {

double au_millieme(double d) { return std::round(d * 1000.0) / 1000.0; }

void noter_par_personne(AccusesParPersonne& a, double date_message, double maintenant) {
  if (a.derniere >= date_message) return;
  a.derniere = date_message;
  ajouter_au_journal_des_accuses(a.journal, date_message, maintenant);
}

}  // namespace

void ajouter_au_journal_des_accuses(std::vector<std::pair<double, double>>& journal,
                                    double date_message, double date_accuse) {
  const std::pair<double, double> paire{au_millieme(date_message), au_millieme(date_accuse)};
  if (std::find(journal.begin(), journal.end(), paire) != journal.end()) return;
  journal.insert(std::upper_bound(journal.begin(), journal.end(), paire), paire);
  if (journal.size() > journal_des_accuses_max) {
    journal.erase(journal.begin(),
                  journal.begin() +
                      static_cast<std::ptrdiff_t>(journal.size() - journal_des_accuses_max));
  }
}

const MessageEnregistre* Historique::trouver_message(const Identifiant16& id) const {
  const auto it = messages_.find(id);
  return it == messages_.end() ? nullptr : &it->second;
}

MessageEnregistre* Historique::trouver_message(const Identifiant16& id) {
  const auto it = messages_.find(id);
  return it == messages_.end() ? nullptr : &it->second;
}

std::optional<MessageEnregistre> Historique::chercher_message_reponse(
    MessageEnregistre message) const {
  return message;
}

void Historique::message_avec_etat(MessageEnregistre message) {
  const Identifiant16 id = message.id;
  messages_.insert_or_assign(id, std::move(message));
}

void Historique::noter_date_message(const Identifiant16& id, double date) {
  if (MessageEnregistre* m = trouver_message(id)) m->date_d_envoi = au_millieme(date);
}

void Historique::noter_date_element(const Identifiant16& id, double date) {
  if (MessageEnregistre* m = trouver_message(id)) m->supprime_le = date;
}

std::vector<MessageEnregistre> Historique::retirer_du_fil(const Identifiant16& conversation,
                                                          double date) {
  std::vector<MessageEnregistre> retires;
  for (auto it = messages_.begin(); it != messages_.end();) {
    if (it->second.conversation == conversation && it->second.date <= date) {
      retires.push_back(std::move(it->second));
      it = messages_.erase(it);
    } else {
      ++it;
    }
  }
  return retires;
}

void Historique::noter_lu_par_moi(const Identifiant16& conversation, const Identifiant16&,
                                  const std::vector<Identifiant16>& ids, double date_de_la_note,
                                  double) {
  for (const Identifiant16& id : ids) {
    MessageEnregistre* m = trouver_message(id);
    if (!m || m->conversation != conversation) continue;
    m->lu_par_moi = true;
    m->lu_le = date_de_la_note;
  }
}

void Historique::noter_point_de_position(const PointDePosition& point,
                                         const Identifiant16& partage, const Identifiant16& auteur,
                                         double, const Identifiant16& conversation) {
  MessageEnregistre* m = trouver_message(partage);
  if (!m || !m->position || m->conversation != conversation || m->auteur != auteur ||
      m->terminee_le) {
    return;
  }
  m->points.push_back(point);
}

void Historique::terminer_position(const Identifiant16& partage, const Identifiant16& auteur,
                                   const Identifiant16& conversation, double date) {
  MessageEnregistre* m = trouver_message(partage);
  if (!m || !m->position || m->conversation != conversation || m->auteur != auteur ||
      m->terminee_le) {
    return;
  }
  m->terminee_le = m->fin_prevue ? std::min(*m->fin_prevue, date) : date;
}

void Historique::noter_reaction(const std::optional<std::string>& reaction,
                                const Identifiant16& id, const Identifiant16& auteur) {
  MessageEnregistre* m = trouver_message(id);
  if (!m) return;
  if (reaction) {
    m->reactions.insert_or_assign(auteur, *reaction);
  } else {
    m->reactions.erase(auteur);
  }
}

void Historique::noter_ephemere(const std::vector<Identifiant16>& ids,
                                const Identifiant16& conversation, const Identifiant16& auteur,
                                double date, bool de_mes_appareils, std::uint8_t drapeau) {
  for (const Identifiant16& id : ids) {
    MessageEnregistre* m = trouver_message(id);
    if (!m || m->conversation != conversation || m->genre != "ephemere") continue;
    m->notes_ephemeres.push_back({auteur, date, de_mes_appareils, drapeau});
  }
}

void Historique::noter_reception_par_personne(const Identifiant16& conversation,
                                              const Identifiant16& auteur, double date_message,
                                              double maintenant) {
  noter_par_personne(receptions_[{conversation, auteur}], date_message, maintenant);
}

void Historique::noter_date_par_personne(const Identifiant16& conversation,
                                         const Identifiant16& auteur, double date_message,
                                         double maintenant) {
  noter_par_personne(lectures_[{conversation, auteur}], date_message, maintenant);
}

const AccusesParPersonne* Historique::receptions(const Identifiant16& conversation,
                                                 const Identifiant16& auteur) const {
  const auto it = receptions_.find({conversation, auteur});
  return it == receptions_.end() ? nullptr : &it->second;
}

const AccusesParPersonne* Historique::lectures(const Identifiant16& conversation,
                                               const Identifiant16& auteur) const {
  const auto it = lectures_.find({conversation, auteur});
  return it == lectures_.end() ? nullptr : &it->second;
}

}  // namespace orvath::coeur::messagerie
