#include "protocole/hkdf.hpp"

#include <algorithm>

#include "protocole/hachage.hpp"

namespace orvath::protocole {

bool hkdf_dans(VueOctets materiel, VueOctets sel, VueOctets info, std::span<std::uint8_t> sortie) {
  if (sortie.size() > hkdf_longueur_max) {
    effacer(sortie);
    return false;
  }
  // Extract. HMAC pads its key with zeros to the block size, so the empty
  // salt and the RFC's 32 zero bytes give the same key.
  Empreinte extrait = hmac(sel, materiel);
  const Secret<32> prk(extrait);
  effacer(extrait);

  // Expand: T(i) = HMAC(PRK, T(i-1) || info || i).
  Octets bloc;
  bloc.reserve(32 + info.size() + 1);
  Empreinte t{};
  std::size_t produit = 0;
  for (std::uint8_t i = 1; produit < sortie.size(); ++i) {
    bloc.clear();
    if (i > 1) bloc.insert(bloc.end(), t.begin(), t.end());
    bloc.insert(bloc.end(), info.begin(), info.end());
    bloc.push_back(i);
    t = hmac(prk, bloc);
    const std::size_t n = std::min<std::size_t>(t.size(), sortie.size() - produit);
    std::copy_n(t.begin(), n, sortie.begin() + static_cast<std::ptrdiff_t>(produit));
    produit += n;
  }
  effacer(t);
  effacer(bloc);
  return true;
}

std::optional<Octets> hkdf(VueOctets materiel, VueOctets sel, VueOctets info,
                           std::size_t longueur) {
  if (longueur > hkdf_longueur_max) return std::nullopt;
  Octets sortie(longueur);
  hkdf_dans(materiel, sel, info, sortie);
  return sortie;
}

}  // namespace orvath::protocole
