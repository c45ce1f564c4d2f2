#include "coeur/app/domaines/alertes_agenda.hpp"

#include <algorithm>

#include "coeur/app/commun/calendrier.hpp"
#include "donnees/foundation_json/dates.hpp"

namespace orvath::coeur::domaines {

namespace {

// 09:00 local time of the local day of `t`.
double neuf_heures_du_jour(double t, std::int64_t decalage) {
  const std::int64_t jour = commun::jour_local(t, decalage);
  return static_cast<double>(jour) * 86400.0 - static_cast<double>(decalage) + 32400.0;
}

}  // namespace

std::vector<AlerteAgenda> calculer_alertes_agenda(
    std::span<const std::pair<OctetsUuid, Rappel>> rappels,
    std::span<const std::pair<OctetsUuid, Evenement>> evenements,
    const std::optional<OctetsUuid>& moi, std::int64_t decalage, double maintenant) {
  std::vector<AlerteAgenda> alertes;
  for (const auto& [cle, r] : rappels) {
    if (r.assignee && (!moi || *r.assignee != *moi)) continue;
    if (r.list || !r.due || r.done) continue;
    double t = *r.due + donnees::secondes_de_1970_a_2001;
    if (!r.has_time) t = neuf_heures_du_jour(t, decalage);
    if (!(t > maintenant)) continue;
    alertes.push_back({"zerval-partage-r-" + donnees::uuid_en_texte(r.id), r.title,
                       "Rappel partagé", t});
  }
  for (const auto& [cle, e] : evenements) {
    if (e.all_day) continue;
    const double t = e.start + donnees::secondes_de_1970_a_2001 - 900.0;
    if (!(t > maintenant)) continue;
    std::string texte = "Dans 15 minutes";
    if (e.location) texte += " · " + *e.location;
    alertes.push_back({"zerval-partage-e-" + donnees::uuid_en_texte(e.id), e.title,
                       std::move(texte), t});
  }
  std::stable_sort(alertes.begin(), alertes.end(),
                   [](const AlerteAgenda& a, const AlerteAgenda& b) { return a.heure < b.heure; });
  if (alertes.size() > alertes_au_plus) alertes.resize(alertes_au_plus);
  return alertes;
}

}  // namespace orvath::coeur::domaines
