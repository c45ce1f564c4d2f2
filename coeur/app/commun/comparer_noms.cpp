#include "coeur/app/commun/comparer_noms.hpp"

#include <string>

#include "coeur/app/commun/sans_accents.hpp"

namespace orvath::coeur::commun {

std::strong_ordering comparer_noms(std::string_view a, std::string_view b) {
  const std::string pli_a = plier_texte(a);
  const std::string pli_b = plier_texte(b);
  // string_view compares bytes as unsigned characters.
  if (auto ordre = std::string_view(pli_a) <=> std::string_view(pli_b); ordre != 0) return ordre;
  return a <=> b;
}

}  // namespace orvath::coeur::commun
