#include "protocole/fournisseur.hpp"

namespace orvath::protocole {

std::optional<Octets> cle_conforme_a_empreinte(VueOctets blob, VueOctets attendue) {
  if (blob.size() != taille_blob_public || attendue.size() != 32) return std::nullopt;
  if (!egal_en_temps_constant(empreinte(blob), attendue)) return std::nullopt;
  return Octets(blob.begin(), blob.end());
}

}  // namespace orvath::protocole
