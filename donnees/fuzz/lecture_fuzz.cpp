// libFuzzer target of the two JSON readers: any input is read or refused
// without stepping outside its bytes, and every document read is written,
// read again and written again to the same bytes.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/lecture.hpp"
#include "donnees/requete/valeur_requete.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille) {
  using namespace orvath::donnees;
  const std::span<const std::uint8_t> entree(octets, taille);

  if (auto v = lire_valeur_octets(entree)) {
    OptionsEcriture options;
    options.indente = taille % 2 == 1;
    options.cles_triees = taille % 3 == 1;
    auto texte = ecrire_valeur_octets(*v, options);
    if (!texte) std::abort();  // a document read holds no NaN or infinity
    auto relu = lire_valeur_octets(*texte);
    if (!relu) std::abort();
    auto encore = ecrire_valeur_octets(*relu, options);
    if (!encore || *encore != *texte) std::abort();
  }

  const std::string_view brut(reinterpret_cast<const char*>(octets), taille);
  if (auto r = lire_json_general(brut)) {
    auto texte = ecrire_json_compact(*r);
    auto relu = lire_json_general(texte);
    if (!relu || !(*relu == *r)) std::abort();
  }
  return 0;
}
