#include "bureau/ecrans/fil/lignes_du_fil.hpp"

#include <algorithm>

namespace orvath::ecrans::fil {

namespace {

template <class... F>
struct Selon : F... {
  using F::operator()...;
};

// The local calendar day of a date, as a day number.
std::int64_t jour_local(std::int64_t date, const Calendrier& c) {
  const std::int64_t locale = date + (c.decalage ? c.decalage(date) : 0);
  return locale >= 0 ? locale / 86400 : (locale - 86399) / 86400;
}

bool est_un_avis(const bureau::LigneDeFil& m) {
  return std::holds_alternative<bureau::ContenuAvis>(m.contenu);
}

// Whether `b`, right after `a`, continues `a`'s run.
bool meme_groupe(const bureau::LigneDeFil& a, const bureau::LigneDeFil& b, const EtatDesLignes& etat,
                 const Calendrier& c) {
  const std::int64_t ecart = b.date > a.date ? b.date - a.date : a.date - b.date;
  return a.auteur == b.auteur && ecart <= ecart_d_un_groupe && jour_local(a.date, c) == jour_local(b.date, c) &&
         !est_un_avis(a) && !est_un_avis(b) && etat.premier_non_lu != b.poignee;
}

}  // namespace

std::vector<LigneDuFil> construire_lignes(const EtatDesLignes& etat, const Calendrier& calendrier) {
  std::vector<LigneDuFil> lignes;
  lignes.reserve(etat.messages.size() + 8);
  if (etat.plus_anciens) {
    lignes.emplace_back(LigneMessagesDAvant{});
  } else if (etat.cible.genre != bureau::CleDeFil::Genre::Salon) {
    lignes.emplace_back(LigneDebut{etat.infos});
  }
  const auto& messages = etat.messages;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const bureau::LigneDeFil& m = messages[i];
    if (i == 0 || jour_local(messages[i - 1].date, calendrier) != jour_local(m.date, calendrier)) {
      lignes.emplace_back(LigneJour{bureau::jour_relatif(m.date, calendrier.maintenant, calendrier.decalage)});
    }
    if (etat.premier_non_lu == m.poignee) lignes.emplace_back(LigneNouveauxMessages{});
    const bool debut = i == 0 || !meme_groupe(messages[i - 1], m, etat, calendrier);
    const bool fin = i + 1 == messages.size() || !meme_groupe(m, messages[i + 1], etat, calendrier);
    lignes.emplace_back(LigneMessage{m, debut, fin});
  }
  if (!etat.redacteurs.empty()) {
    lignes.emplace_back(LigneFrappe{std::vector<Redacteur>(etat.redacteurs.begin(), etat.redacteurs.end())});
  }
  return lignes;
}

bool lignes_egales(const LigneDuFil& a, const LigneDuFil& b) {
  if (a.index() != b.index()) return false;
  return std::visit(
      Selon{
          [&](const LigneDebut& x) { return x.infos.titre == std::get<LigneDebut>(b).infos.titre; },
          [](const LigneMessagesDAvant&) { return true; },
          [&](const LigneJour& x) { return x.libelle == std::get<LigneJour>(b).libelle; },
          [](const LigneNouveauxMessages&) { return true; },
          [&](const LigneMessage& x) {
            const auto& y = std::get<LigneMessage>(b);
            return x.debut_de_groupe == y.debut_de_groupe && x.fin_de_groupe == y.fin_de_groupe &&
                   x.message == y.message;
          },
          [&](const LigneFrappe& x) {
            const auto& y = std::get<LigneFrappe>(b).redacteurs;
            return std::equal(x.redacteurs.begin(), x.redacteurs.end(), y.begin(), y.end(),
                              [](const Redacteur& r, const Redacteur& s) {
                                return r.nom == s.nom && r.parti_a.has_value() == s.parti_a.has_value();
                              });
          },
      },
      a);
}

std::optional<Raccord> raccord_des_lignes(std::span<const LigneDuFil> anciennes,
                                          std::span<const LigneDuFil> nouvelles) {
  const std::size_t na = anciennes.size();
  const std::size_t nn = nouvelles.size();
  std::size_t p = 0;
  while (p < std::min(na, nn) && lignes_egales(anciennes[p], nouvelles[p])) ++p;
  if (p == na) {
    if (nn == p) return std::nullopt;
    return Raccord{p, p, nn - p};
  }
  std::size_t s = 0;
  while (s < nn - p && s < na - p && lignes_egales(anciennes[na - 1 - s], nouvelles[nn - 1 - s])) ++s;
  return Raccord{p, na - s, nn - p - s};
}

}  // namespace orvath::ecrans::fil
