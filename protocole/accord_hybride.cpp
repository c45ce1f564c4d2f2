#include "protocole/accord_hybride.hpp"

#include <algorithm>

#include "protocole/aleatoire.hpp"
#include "protocole/hachage.hpp"
#include "protocole/hkdf.hpp"

namespace orvath::protocole {

PaireKemHybride::PaireKemHybride(const Cle32& x25519, pq::CleDecapsulationMlkem mlkem)
    : x25519_(x25519), mlkem_(std::move(mlkem)) {
  const CleX25519 x = x25519_cle_publique(x25519_);
  const pq::CleEncapsulationMlkemOctets ek = pq::kem_encoder_polynomes(mlkem_.cle_encapsulation());
  std::copy(x.begin(), x.end(), publique_.begin());
  std::copy(ek.begin(), ek.end(), publique_.begin() + x.size());
}

std::optional<PaireKemHybride> paire_kem_depuis_graine(VueOctets graine) {
  if (graine.size() != taille_graine_kem_hybride) return std::nullopt;
  const Cle32 x25519(graine.first<32>());
  pq::CleDecapsulationMlkem mlkem =
      pq::kem_cles_depuis_graines(graine.subspan<32, 32>(), graine.subspan<64, 32>());
  return PaireKemHybride(x25519, std::move(mlkem));
}

GraineKemHybride generer_cles_kem_hybride() {
  // Every 96-byte string is a valid seed, so the pair need not be built to
  // know that the draw is usable.
  GraineKemHybride graine;
  tirer_octets(graine.modifiable());
  return graine;
}

SecretHybride combiner_kem(std::span<const std::uint8_t, 32> secret_mlkem,
                           std::span<const std::uint8_t, 32> dh,
                           std::span<const std::uint8_t, 32> ephemere, VueOctets chiffre,
                           VueOctets publique, std::string_view libelle) {
  std::array<std::uint8_t, 96> sel;
  const Empreinte h_chiffre = empreinte(chiffre);
  const Empreinte h_publique = empreinte(publique);
  std::copy(ephemere.begin(), ephemere.end(), sel.begin());
  std::copy(h_chiffre.begin(), h_chiffre.end(), sel.begin() + 32);
  std::copy(h_publique.begin(), h_publique.end(), sel.begin() + 64);
  Secret<64> materiel;
  std::copy(secret_mlkem.begin(), secret_mlkem.end(), materiel.data());
  std::copy(dh.begin(), dh.end(), materiel.data() + 32);
  return hkdf_fixe<taille_secret_hybride>(materiel, sel, octets_du_texte(libelle));
}

std::optional<EncapsulationHybride> sceller_kem_hybride(VueOctets publique, const Cle32& ephemere,
                                                        std::span<const std::uint8_t, 32> alea,
                                                        std::string_view libelle) {
  if (publique.size() != taille_cle_accord) return std::nullopt;
  const std::optional<Cle32> dh = x25519_accord(ephemere, publique.first(32));
  if (!dh) return std::nullopt;
  auto kem = pq::encapsuler_mlkem(publique.subspan(32), alea);
  if (!kem) return std::nullopt;
  EncapsulationHybride resultat{x25519_cle_publique(ephemere), kem->chiffre, {}};
  resultat.secret = combiner_kem(kem->secret, dh->vue(), resultat.ephemere, kem->chiffre, publique,
                                 libelle);
  effacer(kem->secret);
  return resultat;
}

std::optional<SecretHybride> ouvrir_pour_accord(const PaireKemHybride& paire, VueOctets ephemere,
                                                VueOctets chiffre, std::string_view libelle) {
  if (ephemere.size() != 32 || chiffre.size() != pq::mlkem_taille_chiffre) return std::nullopt;
  const std::optional<Cle32> dh = accord_x25519(paire, ephemere);
  if (!dh) return std::nullopt;
  auto k = pq::decapsuler_mlkem(paire.cle_mlkem(), chiffre);
  if (!k) return std::nullopt;
  SecretHybride secret =
      combiner_kem(*k, dh->vue(), ephemere.first<32>(), chiffre, paire.publique(), libelle);
  effacer(*k);
  return secret;
}

std::optional<Cle32> accord_x25519(const PaireKemHybride& paire, VueOctets publique) {
  return x25519_accord(paire.x25519_, publique);
}

}  // namespace orvath::protocole
