// libFuzzer target of the canonical field decoders: any input is cut into
// fields or refused without reading outside its bytes, within the bounds on
// fields and list entries, and every record or list read is encoded back to
// the very bytes it was read from.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "protocole/canon.hpp"

namespace {

using namespace orvath::protocole;

std::vector<ChampCanonique> champs_de(const std::vector<VueOctets>& vues) {
  std::vector<ChampCanonique> champs;
  for (VueOctets v : vues) champs.push_back(ChampCanonique::octets(v));
  return champs;
}

void meme_encodage(const std::vector<ChampCanonique>& champs, VueOctets attendu) {
  const Octets encode = encoder_canonique(champs);
  if (taille_canonique(champs) != encode.size()) std::abort();
  if (!std::equal(encode.begin(), encode.end(), attendu.begin(), attendu.end())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille) {
  if (taille == 0) return 0;
  // The first byte chooses the shape the reader expects.
  const std::size_t n = octets[0] % 9;
  const VueOctets entree(octets + 1, taille - 1);

  if (auto champs = decoder_canonique(entree, n)) {
    if (champs->size() != n) std::abort();
    meme_encodage(champs_de(*champs), entree);
  }
  if (auto champs = decoder_champs(entree, n)) {
    if (champs->size() < std::max<std::size_t>(n, 1) || champs->size() > champs_max) std::abort();
    meme_encodage(champs_de(*champs), entree);
  }
  if (auto liste = decoder_liste_canonique(entree, n)) {
    if (liste->size() > entrees_de_liste_max) std::abort();
    ChampCanonique::Entrees entrees;
    for (const auto& entree_lue : *liste) {
      if (entree_lue.size() != n) std::abort();
      entrees.push_back(champs_de(entree_lue));
    }
    // The list's content is the field without its own 4-byte length.
    const Octets encode = encoder_canonique({ChampCanonique::liste(std::move(entrees))});
    if (encode.size() < 4 || !std::equal(encode.begin() + 4, encode.end(), entree.begin(), entree.end()))
      std::abort();
  }
  const auto identifiants = decoder_liste_identifiants(entree);
  if (identifiants.size() > entrees_de_liste_max) std::abort();
  (void)lire_entier_canonique(entree);
  return 0;
}
