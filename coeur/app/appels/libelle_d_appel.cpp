#include "coeur/app/appels/libelle_d_appel.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace orvath::coeur::appels {

bool appel_manque(const EntreeDAppel& e) noexcept {
  return !e.sortant && (e.issue == 1 || e.issue == 3 || e.issue == 5);
}

std::string libelle_d_appel(const EntreeDAppel& e) {
  const std::string base =
      e.groupe ? (e.video ? "Appel vidéo de groupe" : "Appel de groupe") : (e.video ? "Appel vidéo" : "Appel audio");
  const std::string manque = e.video ? "Appel vidéo manqué" : "Appel manqué";
  switch (e.issue) {
    case 1:
      return e.groupe ? base + " manqué" : manque;
    case 2:
      return base + " refusé";
    case 3:
      return e.sortant ? base + " sans réponse" : manque;
    case 4:
      return base + " · occupé";
    case 5:
      return e.sortant ? base + " annulé" : manque;
    case 6:
      return base + " pris sur un autre appareil";
    case 7:
      return base + " interrompu";
    default:
      return base;
  }
}

std::optional<std::string> duree_d_appel(const EntreeDAppel& e) {
  if (!e.duree || (e.issue != 0 && e.issue != 6 && e.issue != 7) || !(*e.duree >= 1.0)) return std::nullopt;
  const double arrondi = std::round(*e.duree);
  const std::int64_t n = arrondi >= 9223372036854775807.0 ? std::numeric_limits<std::int64_t>::max()
                                                          : static_cast<std::int64_t>(arrondi);
  if (n < 60) return fmt::format("{} s", n);
  if (n >= 3600) return fmt::format("{} h {:02}", n / 3600, (n / 60) % 60);
  return fmt::format("{} min", n / 60);
}

}  // namespace orvath::coeur::appels
