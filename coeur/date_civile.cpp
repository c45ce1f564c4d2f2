#include "coeur/date_civile.hpp"

namespace orvath::coeur {

// The days-to-civil conversion over 400-year eras starting on 0000-03-01,
// so that the leap day ends each era's year.
DateCivile date_civile(std::int64_t jour) noexcept {
  const std::int64_t z = jour + 719468;
  const std::int64_t ere = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t jour_de_l_ere = z - ere * 146097;                            // 0 to 146096
  const std::int64_t annee_de_l_ere =
      (jour_de_l_ere - jour_de_l_ere / 1460 + jour_de_l_ere / 36524 - jour_de_l_ere / 146096) / 365;  // 0 to 399
  const std::int64_t jour_de_l_annee =
      jour_de_l_ere - (365 * annee_de_l_ere + annee_de_l_ere / 4 - annee_de_l_ere / 100);  // 0 to 365
  const std::int64_t mp = (5 * jour_de_l_annee + 2) / 153;                        // 0 to 11
  const std::int64_t jour_du_mois = jour_de_l_annee - (153 * mp + 2) / 5 + 1;      // 1 to 31
  const std::int64_t mois = mp < 10 ? mp + 3 : mp - 9;                           // 1 to 12
  const std::int64_t annee = annee_de_l_ere + ere * 400 + (mois <= 2 ? 1 : 0);
  return DateCivile{annee, static_cast<unsigned>(mois), static_cast<unsigned>(jour_du_mois)};
}

}  // namespace orvath::coeur
