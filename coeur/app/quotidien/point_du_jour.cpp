#include "coeur/app/quotidien/point_du_jour.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "coeur/app/commun/calendrier.hpp"

namespace orvath::coeur::quotidien {

namespace {
constexpr double sans_echeance = std::numeric_limits<double>::max();
}  // namespace

std::string joindre_avec_et(std::span<const std::string> textes) {
  if (textes.empty()) return {};
  if (textes.size() == 1) return textes.front();
  std::string debut;
  for (std::size_t i = 0; i + 1 < textes.size(); ++i) {
    if (i > 0) debut += ", ";
    debut += textes[i];
  }
  return fmt::format("{} et {}", debut, textes.back());
}

std::string phrase_des_rendez_vous(std::string_view prefixe,
                                   std::span<const RendezVousDuPoint> rendez_vous,
                                   std::int64_t decalage, double maintenant) {
  const std::size_t n = rendez_vous.size();
  std::vector<std::string> phrases;
  for (const auto& r : rendez_vous.first(std::min<std::size_t>(n, 3))) {
    if (r.journee) {
      phrases.push_back(fmt::format("{}, toute la journée", r.titre));
    } else if (r.debut <= maintenant) {
      phrases.push_back(fmt::format("{}, en ce moment", r.titre));
    } else {
      phrases.push_back(fmt::format("{} à {}", r.titre, commun::heure_du_jour(decalage, r.debut)));
    }
  }
  const std::string compte = n == 1 ? std::string("un rendez-vous") : fmt::format("{} rendez-vous", n);
  std::string reste;
  if (n > 3) reste = fmt::format(", et {} autre{}", n - 3, n - 3 >= 2 ? "s" : "");
  return fmt::format("{}, {} : {}{}.", prefixe, compte, joindre_avec_et(phrases), reste);
}

void trier_rendez_vous_du_point(std::vector<RendezVousDuPoint>& rendez_vous) {
  std::stable_sort(rendez_vous.begin(), rendez_vous.end(),
                   [](const auto& a, const auto& b) { return a.debut < b.debut; });
}

void trier_rendez_vous_par_debut(std::vector<const EntreeDAgenda*>& entrees) {
  std::stable_sort(entrees.begin(), entrees.end(),
                   [](const EntreeDAgenda* a, const EntreeDAgenda* b) { return a->debut < b->debut; });
}

void trier_rappels_par_echeance(std::vector<const domaines::Rappel*>& rappels) {
  std::stable_sort(rappels.begin(), rappels.end(),
                   [](const domaines::Rappel* a, const domaines::Rappel* b) {
                     return a->due.value_or(sans_echeance) < b->due.value_or(sans_echeance);
                   });
}

void trier_points_par_echeance(std::vector<PointDeRappel>& points) {
  std::stable_sort(points.begin(), points.end(), [](const PointDeRappel& a, const PointDeRappel& b) {
    if (a.echeance.has_value() != b.echeance.has_value()) return a.echeance.has_value();
    return a.echeance && *a.echeance < *b.echeance;
  });
}

}  // namespace orvath::coeur::quotidien
