#include "coeur/app/messagerie/historique.hpp"

#include <algorithm>
#include <cmath>
#include <limits>


namespace orvath::coeur::messagerie {

namespace {

constexpr double depuis_1970 = 978307200.0;

bool fini(double x) noexcept { return std::isfinite(x); }

// A missing optional date counts as the distant past.
double ou_passe(const std::optional<double>& d) noexcept { return d ? *d : passe_lointain; }

template <class V>
const V* chercher(const TableParId<V>& table, const Id16& id) {
  const auto it = table.find(id);
  return it == table.end() ? nullptr : &it->second;
}

}  // namespace

double au_millieme(double date) noexcept {
  return std::round((date + depuis_1970) * 1000.0) / 1000.0 - depuis_1970;
}

std::int64_t en_millisecondes(double date) noexcept {
  if (std::isnan(date) || date <= passe_lointain) return std::numeric_limits<std::int64_t>::min();
  const double ms = std::round((date + depuis_1970) * 1000.0);
  if (ms >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (ms <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(ms);
}

bool avant_dans_le_fil(const MessageStocke& a, const MessageStocke& b) noexcept {
  if (a.sent_at < b.sent_at) return true;
  if (b.sent_at < a.sent_at) return false;
  return a.id < b.id;
}

void vider_contenu(MessageStocke& m) {
  m.deleted = true;
  m.text.clear();
  m.photo.reset();
  m.file.reset();
  m.video.reset();
  m.document.reset();
  m.audio.reset();
}

// --- Lookups ------------------------------------------------------------------

const MessageStocke* HistoriqueDesMessages::trouver_message(const Id16& id) const {
  const MessageStocke* principal = chercher(messages, id);
  if (messages_annexes.empty()) return principal;
  const MessageStocke* annexe = chercher(messages_annexes, id);
  if (principal && annexe) return ou_passe(annexe->edited) > ou_passe(principal->edited) ? annexe : principal;
  return principal ? principal : annexe;
}

std::optional<MessageStocke> HistoriqueDesMessages::message_par_id(const Id16& id) const {
  if (const MessageStocke* m = trouver_message(id)) return *m;
  return std::nullopt;
}

const std::vector<Id16>* HistoriqueDesMessages::fil(const Id16& conversation) const {
  return chercher(fils, conversation);
}

std::vector<MessageStocke> HistoriqueDesMessages::messages_de_conversation(const Id16& conversation) const {
  std::vector<MessageStocke> copies;
  if (const auto* ids = fil(conversation)) {
    copies.reserve(ids->size());
    for (const Id16& id : *ids) {
      if (const MessageStocke* m = trouver_message(id)) copies.push_back(*m);
    }
  }
  return copies;
}

std::optional<MessageStocke> HistoriqueDesMessages::dernier_message(const Id16& conversation) const {
  const auto* ids = fil(conversation);
  if (!ids || ids->empty()) return std::nullopt;
  return message_par_id(ids->back());
}

// --- Storing --------------------------------------------------------------------

double HistoriqueDesMessages::date_finie(double valeur, std::string_view quoi) {
  if (fini(valeur)) return valeur;
  if (journal) journal("historique : " + std::string(quoi) + " n'est pas un nombre fini, remplacé par 0");
  return 0;
}

void HistoriqueDesMessages::assainir(MessageStocke& m) {
  const auto reel = [this](double& x, std::string_view quoi) { x = date_finie(x, quoi); };
  const auto optionnel = [&](std::optional<double>& x, std::string_view quoi) {
    if (x) reel(*x, quoi);
  };
  reel(m.sent_at, "la date d'un message");
  optionnel(m.edited, "la date de modification d'un message");
  if (m.ephemeral) {
    optionnel(m.ephemeral->opened, "l'ouverture d'un média éphémère");
    optionnel(m.ephemeral->captured, "la capture d'un média éphémère");
  }
  if (m.video) reel(m.video->duration, "la durée d'une vidéo");
  if (m.audio) reel(m.audio->duration, "la durée d'un message vocal");
  if (m.call) optionnel(m.call->duration, "la durée d'un appel");
  if (m.location) {
    optionnel(m.location->until, "la fin prévue d'un partage de position");
    optionnel(m.location->ended, "la fin d'un partage de position");
    if (m.location->point) {
      reel(m.location->point->latitude, "une latitude");
      reel(m.location->point->longitude, "une longitude");
      reel(m.location->point->accuracy, "une précision de position");
      reel(m.location->point->date, "la date d'une position");
    }
  }
}

std::optional<MessageStocke> HistoriqueDesMessages::appliquer_effacement(MessageStocke m) const {
  const double* t = chercher(cleared, m.conversation);
  if (!t) return m;
  const double u = m.sent_at;
  if (u > *t) return m;
  if (*t - u >= marge_d_effacement) return std::nullopt;
  m.sent_at = *t + 0.001;
  return m;
}

void HistoriqueDesMessages::enregistrer_message(MessageStocke message) {
  auto prepare = appliquer_effacement(std::move(message));
  if (!prepare) return;
  assainir(*prepare);
  const Id16 id = prepare->id;
  const bool connu = messages.contains(id) || messages_annexes.contains(id);
  std::optional<Id16> ancienne_conversation;
  bool vignette_perdue = false;
  if (const MessageStocke* precedent = chercher(messages, id)) {
    if (precedent->conversation != prepare->conversation) ancienne_conversation = precedent->conversation;
    vignette_perdue = precedent->photo.has_value() && !prepare->photo && prepare->deleted;
  }
  if (const auto annexe = messages_annexes.find(id); annexe != messages_annexes.end()) {
    if (!(ou_passe(annexe->second.edited) > ou_passe(prepare->edited))) messages_annexes.erase(annexe);
  }
  messages.insert_or_assign(id, std::move(*prepare));
  if (ancienne_conversation) reindexer_conversation(*ancienne_conversation);
  placer_dans_le_fil(id, connu);
  if (vignette_perdue && vignette_retiree) vignette_retiree(id);
}

void HistoriqueDesMessages::placer_dans_le_fil(const Id16& id, bool retirer) {
  const MessageStocke* m = trouver_message(id);
  if (!m) return;
  std::vector<Id16>& liste = fils[m->conversation];
  if (retirer) std::erase(liste, id);
  const auto position = std::partition_point(liste.begin(), liste.end(), [&](const Id16& autre) {
    const MessageStocke* a = trouver_message(autre);
    return a && avant_dans_le_fil(*a, *m);
  });
  liste.insert(position, id);
}

void HistoriqueDesMessages::trier(std::vector<Id16>& ids) const {
  std::vector<std::pair<const MessageStocke*, Id16>> cles;
  cles.reserve(ids.size());
  for (const Id16& id : ids) cles.emplace_back(trouver_message(id), id);
  std::sort(cles.begin(), cles.end(),
            [](const auto& a, const auto& b) { return avant_dans_le_fil(*a.first, *b.first); });
  for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = cles[i].second;
}

void HistoriqueDesMessages::reindexer_conversation(const Id16& conversation) {
  std::vector<Id16> ids;
  for (const auto& [id, m] : messages) {
    if (m.conversation == conversation) ids.push_back(id);
  }
  for (const auto& [id, m] : messages_annexes) {
    if (m.conversation == conversation && !messages.contains(id)) ids.push_back(id);
  }
  if (ids.empty()) {
    fils.erase(conversation);
    return;
  }
  trier(ids);
  fils.insert_or_assign(conversation, std::move(ids));
}

void HistoriqueDesMessages::reconstruire_les_fils() {
  TableParId<std::vector<Id16>> nouveaux;
  const auto ranger = [&](const Id16& id) {
    if (const MessageStocke* m = trouver_message(id)) nouveaux[m->conversation].push_back(id);
  };
  for (const auto& entree : messages) ranger(entree.first);
  for (const auto& entree : messages_annexes) {
    if (!messages.contains(entree.first)) ranger(entree.first);
  }
  for (auto& entree : nouveaux) trier(entree.second);
  fils = std::move(nouveaux);
}

std::vector<MessageStocke> HistoriqueDesMessages::retirer_du_fil(const Id16& conversation, double date) {
  date = date_finie(date, "une date d'effacement");
  const double* actuelle = chercher(cleared, conversation);
  if (date <= (actuelle ? *actuelle : passe_lointain)) return {};
  noter_date(cleared, conversation, date);
  const auto touche = [this](const MessageStocke& m) {
    const double* t = chercher(cleared, m.conversation);
    return t && *t >= m.sent_at;
  };
  std::vector<MessageStocke> retires;
  for (const auto& [id, m] : messages) {
    if (touche(m)) retires.push_back(m);
  }
  const std::size_t principaux = retires.size();
  for (const auto& [id, m] : messages_annexes) {
    if (!messages.contains(id) && touche(m)) retires.push_back(m);
  }
  // Those of `messages` first, each part in display order.
  std::sort(retires.begin(), retires.begin() + static_cast<std::ptrdiff_t>(principaux), avant_dans_le_fil);
  std::sort(retires.begin() + static_cast<std::ptrdiff_t>(principaux), retires.end(), avant_dans_le_fil);
  for (const MessageStocke& m : retires) {
    messages.erase(m.id);
    messages_annexes.erase(m.id);
    reactions.erase(m.id);
    stored.erase(m.id);
    if (m.photo && vignette_retiree) vignette_retiree(m.id);
  }
  reindexer_conversation(conversation);
  return retires;
}

void HistoriqueDesMessages::noter_date(TableParId<double>& table, const Id16& id, double date) {
  table.insert_or_assign(id, date_finie(date, "une date"));
}

void HistoriqueDesMessages::noter_date_message(const Id16& id, double date) {
  if (stored.contains(id)) return;
  stored.emplace(id, au_millieme(date_finie(date, "la date d'un envoi")));
}

// --- Receipts ---------------------------------------------------------------------

void ajouter_au_journal_de_recus(JournalDeRecus& journal, double jusqu_a, double a) {
  const std::pair<double, double> paire{au_millieme(jusqu_a), au_millieme(a)};
  if (std::find(journal.begin(), journal.end(), paire) != journal.end()) return;
  journal.insert(std::upper_bound(journal.begin(), journal.end(), paire), paire);
  if (journal.size() > journal_de_recus_max) {
    journal.erase(journal.begin(), journal.end() - static_cast<std::ptrdiff_t>(journal_de_recus_max));
  }
}

void HistoriqueDesMessages::noter_par_personne(TableParId<DatesParPersonne>& dates,
                                               TableParId<TableParId<JournalDeRecus>>& journaux,
                                               const Id16& conversation, const Id16& personne, double jusqu_a,
                                               double a) {
  jusqu_a = date_finie(jusqu_a, "la date d'un accusé");
  a = date_finie(a, "la date d'un accusé");
  DatesParPersonne& table = dates[conversation];
  if (const auto it = table.find(personne); it != table.end() && it->second >= jusqu_a) return;
  table.insert_or_assign(personne, jusqu_a);
  ajouter_au_journal_de_recus(journaux[conversation][personne], jusqu_a, a);
}

void HistoriqueDesMessages::noter_date_par_personne(const Id16& conversation, const Id16& personne, double jusqu_a,
                                                    double a) {
  noter_par_personne(reads, readLog, conversation, personne, jusqu_a, a);
}

void HistoriqueDesMessages::noter_remise_par_personne(const Id16& conversation, const Id16& personne, double jusqu_a,
                                                      double a) {
  noter_par_personne(delivered, deliveredLog, conversation, personne, jusqu_a, a);
}

bool HistoriqueDesMessages::noter_lecture(const Id16& conversation, const Id16& personne,
                                          const std::vector<Id16>& ids, double jusqu_a, double a) {
  double nouvelle = jusqu_a;
  for (const Id16& id : ids) {
    const MessageStocke* m = trouver_message(id);
    if (m && m->conversation == conversation) nouvelle = std::max(nouvelle, m->sent_at);
  }
  if (std::isnan(nouvelle) || nouvelle <= passe_lointain) return false;
  if (const auto* table = chercher(reads, conversation)) {
    if (const double* actuelle = chercher(*table, personne)) {
      if (!(en_millisecondes(*actuelle) < en_millisecondes(nouvelle))) return false;
    }
  }
  noter_date_par_personne(conversation, personne, nouvelle, a);
  return true;
}

std::uint64_t HistoriqueDesMessages::nombre_non_lus(const Id16& conversation, const Id16& moi) const {
  double lu = passe_lointain;
  if (const auto* table = chercher(reads, conversation)) {
    if (const double* d = chercher(*table, moi)) lu = *d;
  }
  const std::int64_t lu_ms = en_millisecondes(lu);
  std::uint64_t nombre = 0;
  const auto* ids = fil(conversation);
  if (!ids) return 0;
  for (auto it = ids->rbegin(); it != ids->rend(); ++it) {
    const MessageStocke* m = trouver_message(*it);
    if (!m) continue;
    if (std::isnan(m->sent_at) || m->sent_at <= passe_lointain || !(en_millisecondes(m->sent_at) > lu_ms)) break;
    if (m->author != moi && !m->deleted) ++nombre;
  }
  return nombre;
}

std::vector<std::pair<Id16, double>> HistoriqueDesMessages::messages_non_lus(const Id16& conversation,
                                                                             const Id16& personne) const {
  std::optional<double> lu;
  if (const auto* table = chercher(reads, conversation)) {
    if (const double* d = chercher(*table, personne)) lu = *d;
  }
  std::vector<std::pair<Id16, double>> gardes;
  const auto* ids = fil(conversation);
  if (!ids) return gardes;
  for (auto it = ids->rbegin(); it != ids->rend(); ++it) {
    const MessageStocke* m = trouver_message(*it);
    if (!m) continue;
    if (lu && (std::isnan(m->sent_at) || m->sent_at <= passe_lointain ||
               !(en_millisecondes(m->sent_at) > en_millisecondes(*lu)))) {
      break;
    }
    if (m->author != personne) gardes.emplace_back(m->id, m->sent_at);
  }
  std::reverse(gardes.begin(), gardes.end());
  return gardes;
}

TableParId<std::string> HistoriqueDesMessages::reactions_du_message(const Id16& id) const {
  if (const auto* table = chercher(reactions, id)) return *table;
  return {};
}

void HistoriqueDesMessages::appliquer_reaction(const std::optional<std::string>& texte, const Id16& id,
                                               const Id16& personne) {
  if (texte) {
    if (!est_emoji_seul(*texte)) return;
    reactions[id].insert_or_assign(personne, *texte);
  } else {
    reactions[id].erase(personne);
  }
}

void HistoriqueDesMessages::reagir(const std::string& texte, const Id16& id, const Id16& personne) {
  if (texte.empty()) {
    reactions[id].erase(personne);
    return;
  }
  if (!est_emoji_seul(texte)) return;
  auto& table = reactions[id];
  if (const auto it = table.find(personne); it != table.end() && it->second == texte) {
    table.erase(it);
  } else {
    table.insert_or_assign(personne, texte);
  }
}

DatesParPersonne fusionner_dates(const DatesParPersonne* a, const DatesParPersonne* b) {
  DatesParPersonne resultat = a ? *a : DatesParPersonne{};
  if (b) {
    for (const auto& [personne, date] : *b) {
      const auto [it, insere] = resultat.emplace(personne, date);
      if (!insere && date > it->second) it->second = date;
    }
  }
  return resultat;
}

}  // namespace orvath::coeur::messagerie
