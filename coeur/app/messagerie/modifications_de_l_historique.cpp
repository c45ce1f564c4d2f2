#include "coeur/app/messagerie/modifications_de_l_historique.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "coeur/app/messagerie/page_du_fil.hpp"
#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/lecture.hpp"
#include "donnees/foundation_json/uuid.hpp"

namespace orvath::coeur::messagerie {

namespace {

double ou_passe(const std::optional<double>& d) { return d ? *d : passe_lointain; }

// `messages[id] = nouveau`, the thumbnail file going when a tombstone
// replaces a message that had one.
void remplacer(HistoriqueDesMessages& h, MessageStocke nouveau) {
  const Id16 id = nouveau.id;
  bool vignette_perdue = false;
  if (const auto it = h.messages.find(id); it != h.messages.end()) {
    vignette_perdue = it->second.photo.has_value() && !nouveau.photo && nouveau.deleted;
  }
  h.messages.insert_or_assign(id, std::move(nouveau));
  if (vignette_perdue && h.vignette_retiree) h.vignette_retiree(id);
}

MessageStocke* dans_messages(HistoriqueDesMessages& h, const Id16& id) {
  const auto it = h.messages.find(id);
  return it == h.messages.end() ? nullptr : &it->second;
}

}  // namespace

bool peut_modifier(const HistoriqueDesMessages& h, const MessageStocke& m, const Id16& moi, double maintenant) {
  return m.author == moi && !m.deleted && !m.photo && !m.file && maintenant - m.sent_at <= delai_de_modification &&
         lecteurs_du_message(h, m, moi).empty();
}

std::optional<MessageStocke> modifier_message(HistoriqueDesMessages& h, const Id16& id, const std::string& texte,
                                              std::optional<std::vector<Mention>> mentions, double maintenant,
                                              const Id16& moi) {
  const MessageStocke* trouve = h.trouver_message(id);
  if (!trouve || !peut_modifier(h, *trouve, moi, maintenant)) return std::nullopt;
  MessageStocke m = *trouve;
  m.text = texte;
  m.mentions = std::move(mentions);
  m.edited = maintenant;
  h.messages.insert_or_assign(id, m);
  h.messages_annexes.erase(id);
  h.placer_dans_le_fil(id, true);
  return m;
}

void supprimer_message(HistoriqueDesMessages& h, const Id16& id, double date) {
  MessageStocke* trouve = dans_messages(h, id);
  if (!trouve) return;
  MessageStocke m = *trouve;
  vider_contenu(m);
  if (m.location) {
    double fin = date;
    if (m.location->until && *m.location->until < fin) fin = *m.location->until;
    if (m.location->ended && *m.location->ended < fin) fin = *m.location->ended;
    m.location->ended = fin;
    m.location->point.reset();
  }
  remplacer(h, std::move(m));
  h.placer_dans_le_fil(id, true);
}

bool arreter_partage_position(HistoriqueDesMessages& h, const Id16& id, const Id16& auteur, const Id16& conversation,
                              double maintenant) {
  MessageStocke* m = dans_messages(h, id);
  if (!m || m->conversation != conversation || m->author != auteur || !m->location || m->location->ended) return false;
  PartagePosition& p = *m->location;
  const bool montrait = !p.until || *p.until > maintenant || p.point.has_value();
  p.ended = p.until ? std::min(*p.until, maintenant) : maintenant;
  p.point.reset();
  h.placer_dans_le_fil(id, true);
  return montrait;
}

void noter_point_position(HistoriqueDesMessages& h, const Id16& id, const PointPosition& point, const Id16& auteur,
                          const Id16& conversation, double maintenant) {
  MessageStocke* m = dans_messages(h, id);
  if (!m || m->conversation != conversation || m->author != auteur || m->deleted || !m->location) return;
  PartagePosition& p = *m->location;
  if (p.ended || (p.until && !(*p.until > maintenant))) return;
  if (!(point.date <= maintenant + avance_de_point_max)) return;
  if (!(point.date > (p.point ? p.point->date : passe_lointain))) return;
  p.point = point;
  h.placer_dans_le_fil(id, true);
}

std::vector<Id16> terminer_positions_expirees(HistoriqueDesMessages& h, double maintenant) {
  std::vector<Id16> ids;
  for (const auto& [id, m] : h.messages) {
    if (!m.location) continue;
    const PartagePosition& p = *m.location;
    if ((!p.ended && p.until && *p.until <= maintenant) || (p.ended && p.point)) ids.push_back(id);
  }
  std::sort(ids.begin(), ids.end());
  for (const Id16& id : ids) {
    PartagePosition& p = *h.messages.at(id).location;
    double e = maintenant;
    if (p.until && *p.until < e) e = *p.until;
    if (p.ended && *p.ended < e) e = *p.ended;
    p.ended = e;
    p.point.reset();
    h.placer_dans_le_fil(id, true);
  }
  return ids;
}

std::string texte_de_sauvegarde(const MessageStocke& m) {
  std::string ligne;
  if (m.document) {
    ligne = "[Document « " + m.document->name + " » non sauvegardé]";
  } else if (m.video) {
    ligne = "[Vidéo non sauvegardée]";
  } else if (m.audio) {
    ligne = "[Message vocal non sauvegardé]";
  } else if (m.gif || m.animated.value_or(false)) {
    ligne = "[GIF non sauvegardé]";
  } else if (m.file || m.photo) {
    ligne = "[Photo non sauvegardée]";
  } else {
    return m.text;
  }
  return m.text.empty() ? ligne : m.text + "\n" + ligne;
}

std::expected<MessageStocke, std::string> lire_message_json(std::span<const std::uint8_t> octets) {
  auto valeur = donnees::lire_valeur_octets(octets);
  if (!valeur) return std::unexpected(valeur.error().message());
  auto m = lire_message_stocke(std::move(*valeur), donnees::StrategieDate::MillisecondesDepuis1970);
  if (!m) return std::unexpected(m.error().message());
  return std::move(*m);
}

void appliquer_elements_historique(HistoriqueDesMessages& h, const ElementsHistorique& elements) {
  for (const auto& [cle, octets] : elements) {
    auto lu = lire_message_json(octets);
    if (!lu) continue;
    MessageStocke r = std::move(*lu);
    if (const auto c = h.cleared.find(r.conversation); c != h.cleared.end() && c->second >= r.sent_at) continue;
    if (const MessageStocke* e = dans_messages(h, r.id)) {
      if (e->deleted && !r.deleted) vider_contenu(r);
      if (e->location && e->location->ended) r.location = e->location;
    }
    remplacer(h, std::move(r));
  }
  if (!h.messages.empty()) {
    std::erase_if(h.messages_annexes, [&](const auto& entree) {
      const auto it = h.messages.find(entree.first);
      return it != h.messages.end() && !(ou_passe(entree.second.edited) > ou_passe(it->second.edited));
    });
  }
  h.reconstruire_les_fils();
}

std::size_t fusionner_historique(HistoriqueDesMessages& h, const std::vector<MessageStocke>& lot,
                                 bool noter_mes_envois, const Id16& moi) {
  std::set<Id16> nouveaux;
  for (const MessageStocke& r : lot) {
    if (!h.messages.contains(r.id)) nouveaux.insert(r.id);
  }
  ElementsHistorique imports;
  std::size_t remplaces = 0;
  for (const MessageStocke& r : lot) {
    const MessageStocke* e = dans_messages(h, r.id);
    if (!e) {
      auto valeur = message_stocke_en_valeur(r, donnees::StrategieDate::MillisecondesDepuis1970);
      if (!valeur) continue;
      auto octets = donnees::ecrire_valeur_octets(*valeur);
      if (!octets) continue;
      imports.insert_or_assign(donnees::uuid_en_texte(r.id), std::move(*octets));
      continue;
    }
    MessageStocke m = *e;
    if (e->deleted) {
      // A deleted message stays deleted and unchanged.
    } else if (r.deleted) {
      vider_contenu(m);
    } else if (!e->file && !e->gif && (r.file || r.gif) && texte_de_sauvegarde(r) == e->text) {
      m = r;
    } else if (r.edited && *r.edited > ou_passe(e->edited)) {
      m.text = r.text;
      m.edited = r.edited;
      m.mentions = r.mentions;
    }
    if (m != *e) {
      remplacer(h, std::move(m));
      ++remplaces;
    }
  }
  const std::size_t avant = h.messages.size();
  if (!imports.empty()) {
    appliquer_elements_historique(h, imports);
  } else if (remplaces > 0) {
    h.reconstruire_les_fils();
  }
  if (noter_mes_envois) {
    for (const Id16& id : nouveaux) {
      if (const MessageStocke* m = dans_messages(h, id); m && m->author == moi) h.noter_date_message(id, m->sent_at);
    }
  }
  return remplaces + (h.messages.size() - avant);
}

}  // namespace orvath::coeur::messagerie
