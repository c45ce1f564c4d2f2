#pragma once

// The reminders and shopping items of the day preview and of a space's
// shopping list: selections (copies of the planner's records, the planner's
// own list untouched), their orderings (all stable) and the answer line of
// each selected reminder.
//
// Times are Unix seconds; reminder dates are seconds since 2001 and are
// compared with Unix times after adding 978307200. `decalage` is the local
// offset from UTC in seconds.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "coeur/app/commun/nom_d_auteur.hpp"
#include "coeur/app/domaines/rappel.hpp"
#include "coeur/app/quotidien/apercu_du_jour.hpp"

namespace orvath::coeur::quotidien {

using domaines::Rappel;

// The shop aisle of a shopping item's title, by the planner's keyword table
// of aisles (kept by the bridge, handed in here).
using RayonDeLArticle = std::function<std::string(std::string_view titre)>;

// The aisles in the planner's fixed order; a title of no known aisle comes
// after all of them.
inline constexpr std::string_view rayons_du_planificateur[] = {
    "Fruits et légumes", "Boulangerie", "Crèmerie", "Boucherie et poisson",
    "Épicerie",          "Boissons",    "Surgelés", "Hygiène",
    "Entretien",         "Animaux",     "Autres"};

// The rank of an aisle name in that order, 11 for any other name.
std::size_t rang_du_rayon(std::string_view rayon) noexcept;

// What the lines of the day need from the planner.
struct ContexteDuJour {
  std::vector<EspaceDuJour> espaces;
  std::optional<OctetsUuid> espace_personnel;
  commun::AnnuaireDAuteurs annuaire;
  RayonDeLArticle rayon_de_l_article;
};

// The Unix time of the last local midnight before `maintenant`.
double debut_du_jour(std::int64_t decalage, double maintenant);

// Reminders (not shopping items) not done and due strictly before `limite`
// (a reminder without due date counts as due on 4001-01-01 00:00 UTC), in
// list order, copied without their list.
std::vector<Rappel> rappels_a_faire_avant(std::span<const std::pair<OctetsUuid, Rappel>> rappels,
                                          double limite);
// Important first; then the earlier due date, undated last.
void trier_rappels_a_faire(std::vector<Rappel>& rappels);

// Reminders (not shopping items) done, with a "doneAt" on the local day of
// `maintenant`, in list order, copied without their list.
std::vector<Rappel> rappels_faits_le_jour(std::span<const std::pair<OctetsUuid, Rappel>> rappels,
                                          std::int64_t decalage, double maintenant);
// The later "doneAt" first, a copy without one counting as done at
// `maintenant`.
void trier_rappels_faits(std::vector<Rappel>& rappels, double maintenant);
// The later "updated" first.
void trier_rappels_par_mise_a_jour(std::vector<Rappel>& rappels);

// The shopping items (list exactly "courses") of `espace`, or of every
// space when none is given, in list order.
std::vector<Rappel> articles_de_courses(std::span<const std::pair<OctetsUuid, Rappel>> rappels,
                                        const std::optional<OctetsUuid>& espace);
// "Is less" of two shopping items: not done before done; then the rank of
// each title's aisle; then the titles lower-cased without accents, by
// bytes; then the titles lower-cased, by bytes.
bool comparer_articles_de_courses(const Rappel& a, const Rappel& b,
                                  const RayonDeLArticle& rayon_de_l_article);
void trier_articles_de_courses(std::vector<Rappel>& articles,
                               const RayonDeLArticle& rayon_de_l_article);

// The answer line of one reminder.
ElementDuJour element_du_jour(const ContexteDuJour& contexte, const Rappel& rappel,
                              std::int64_t decalage, double maintenant);
std::vector<ElementDuJour> elements_du_jour(const ContexteDuJour& contexte,
                                            std::span<const Rappel> rappels, std::int64_t decalage,
                                            double maintenant);

}  // namespace orvath::coeur::quotidien
