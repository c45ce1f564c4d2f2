#include "coeur/app/messagerie/page_du_fil.hpp"

#include <algorithm>

namespace orvath::coeur::messagerie {

namespace {

bool meme_groupe(const MessageStocke& a, const MessageStocke& b) {
  return a.album && b.album && *a.album == *b.album && a.author == b.author;
}

// The end of the list before the anchor: a binary search by the anchor's
// display place, then the plain search when the list has it elsewhere.
std::size_t fin_avant(const HistoriqueDesMessages& h, const std::vector<Id16>& ids, const Id16& ancre) {
  if (const MessageStocke* m = h.trouver_message(ancre)) {
    const auto it = std::partition_point(ids.begin(), ids.end(), [&](const Id16& id) {
      const MessageStocke* autre = h.trouver_message(id);
      return autre && avant_dans_le_fil(*autre, *m);
    });
    if (it != ids.end() && *it == ancre) return static_cast<std::size_t>(it - ids.begin());
  }
  const auto it = std::find(ids.begin(), ids.end(), ancre);
  return static_cast<std::size_t>(it - ids.begin());
}

}  // namespace

PageDuFil page_du_fil(const HistoriqueDesMessages& h, const Id16& conversation, std::size_t nombre,
                      std::optional<Id16> avant) {
  PageDuFil page;
  const std::vector<Id16>* ids = h.fil(conversation);
  if (!ids) return page;
  const std::size_t fin = avant ? fin_avant(h, *ids, *avant) : ids->size();

  // From the newest backwards, up to the first message of group N + 1.
  std::vector<const MessageStocke*> pris;
  std::size_t groupes_vus = 0;
  for (std::size_t i = fin; i-- > 0;) {
    const MessageStocke* m = h.trouver_message((*ids)[i]);
    if (!m) continue;
    const bool nouveau = pris.empty() || !meme_groupe(*m, *pris.back());
    if (nouveau) {
      if (groupes_vus == nombre + 1) {
        page.plus_ancien = true;
        break;
      }
      ++groupes_vus;
    }
    pris.push_back(m);
  }
  if (!page.plus_ancien) page.plus_ancien = groupes_vus > nombre;
  std::reverse(pris.begin(), pris.end());

  // The groups, oldest first, with their first and last message.
  struct Forme {
    std::vector<const MessageStocke*> membres;
  };
  std::vector<Forme> formes;
  for (const MessageStocke* m : pris) {
    if (formes.empty() || !meme_groupe(*formes.back().membres.back(), *m)) formes.push_back({});
    formes.back().membres.push_back(m);
  }

  std::vector<GroupeDuFil> groupes;
  groupes.reserve(formes.size());
  for (std::size_t g = 0; g < formes.size(); ++g) {
    const auto& membres = formes[g].membres;
    GroupeDuFil groupe;
    const auto vivant = std::find_if(membres.begin(), membres.end(), [](const MessageStocke* m) { return !m->deleted; });
    groupe.message = vivant != membres.end() ? **vivant : *membres.front();
    if (!groupe.message.deleted && !groupe.message.reply_to) groupe.message.reply_to = membres.front()->reply_to;
    std::vector<MessageStocke> vivants;
    for (const MessageStocke* m : membres) {
      if (!m->deleted) vivants.push_back(*m);
    }
    if (vivants.size() >= 2) groupe.messages_du_groupe = std::move(vivants);

    const MessageStocke& premier = *membres.front();
    const MessageStocke& dernier = *membres.back();
    if (g == 0) {
      groupe.ecart = true;
      groupe.debut_de_serie = true;
    } else {
      const MessageStocke& precedent = *formes[g - 1].membres.back();
      groupe.ecart = premier.sent_at - precedent.sent_at > ecart_du_fil;
      groupe.debut_de_serie =
          !(precedent.author == premier.author && premier.sent_at - precedent.sent_at < duree_de_serie);
    }
    if (g + 1 == formes.size()) {
      groupe.fin_de_serie = true;
    } else {
      const MessageStocke& suivant = *formes[g + 1].membres.front();
      groupe.fin_de_serie = !(suivant.author == dernier.author && suivant.sent_at - dernier.sent_at < duree_de_serie);
    }
    groupes.push_back(std::move(groupe));
  }
  if (groupes.size() > nombre) {
    groupes.erase(groupes.begin(), groupes.end() - static_cast<std::ptrdiff_t>(nombre));
  }
  page.groupes = std::move(groupes);
  return page;
}

std::string_view mot_de_livraison(EtatDeLivraison etat) noexcept {
  switch (etat) {
    case EtatDeLivraison::Envoi: return "envoi";
    case EtatDeLivraison::Serveur: return "serveur";
    case EtatDeLivraison::Recu: return "recu";
    case EtatDeLivraison::Lu: return "lu";
    case EtatDeLivraison::Echec: return "echec";
  }
  return "envoi";
}

namespace {

template <class V>
const V* chercher(const TableParId<V>& table, const Id16& id) {
  const auto it = table.find(id);
  return it == table.end() ? nullptr : &it->second;
}

}  // namespace

std::vector<Id16> lecteurs_du_message(const HistoriqueDesMessages& h, const MessageStocke& m, const Id16& moi) {
  const DatesParPersonne dates =
      fusionner_dates(chercher(h.reads, m.conversation), chercher(h.lectures_annexes, m.conversation));
  std::vector<Id16> lecteurs;
  for (const auto& [personne, date] : dates) {
    if (personne != moi && date - m.sent_at > -0.001) lecteurs.push_back(personne);
  }
  std::sort(lecteurs.begin(), lecteurs.end());
  return lecteurs;
}

EtatDeLivraison etat_de_livraison(const HistoriqueDesMessages& h, const MessageStocke& m, const Id16& moi,
                                  bool parti, double maintenant) {
  if (!lecteurs_du_message(h, m, moi).empty()) return EtatDeLivraison::Lu;
  const DatesParPersonne remises =
      fusionner_dates(chercher(h.delivered, m.conversation), chercher(h.remises_annexes, m.conversation));
  for (const auto& [personne, date] : remises) {
    if (personne != moi && date - m.sent_at > -0.001) return EtatDeLivraison::Recu;
  }
  if (!parti) return maintenant - m.sent_at > duree_d_echec ? EtatDeLivraison::Echec : EtatDeLivraison::Envoi;
  return EtatDeLivraison::Serveur;
}

}  // namespace orvath::coeur::messagerie
