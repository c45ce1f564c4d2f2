// libFuzzer target of the request-value reader (the model of bridge requests
// and relay bodies): any input is read or refused without stepping outside
// its bytes; every value read is written as compact JSON and read back to an
// equal value, and its Base64 members are read as the routes read them.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "donnees/foundation_json/de.hpp"
#include "donnees/requete/valeur_requete.hpp"

namespace {

using orvath::donnees::ValeurRequete;

void parcourir(const ValeurRequete& v, int profondeur) {
  if (profondeur > 600) std::abort();
  (void)orvath::donnees::erreur_de_type(v, "a string");
  if (v.est_tableau()) {
    for (const auto& e : v.elements()) parcourir(e, profondeur + 1);
  } else if (v.est_objet()) {
    std::size_t n = 0;
    for (const auto& [cle, e] : v.membres()) {
      // A lookup per member would make the target itself quadratic.
      if (n++ < 8) {
        (void)orvath::donnees::lire_octets(v, cle);
        (void)orvath::donnees::lire_identifiant(v, cle);
      }
      parcourir(e, profondeur + 1);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille) {
  using namespace orvath::donnees;
  const std::string_view brut(reinterpret_cast<const char*>(octets), taille);
  auto r = lire_json_general(brut);
  if (!r) return 0;
  auto texte = ecrire_json_compact(*r);
  auto relu = lire_json_general(texte);
  if (!relu || !(*relu == *r)) std::abort();
  if (ecrire_json_compact(*relu) != texte) std::abort();
  parcourir(*r, 0);
  return 0;
}
