#include "protocole/accord_hybride.hpp"

#include <algorithm>
#include <memory>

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
  empreinte_publique_ = empreinte(publique_);
}

namespace {

// A public key sealed to, in the form that sealing uses: the X25519 key with
// its table of multiples, the checked ML-KEM key with its matrix, the hash.
struct CleAccordLue {
  CleAccordHybride octets;
  CleX25519Preparee x25519;
  pq::CleEncapsulationMlkem mlkem;
  Empreinte empreinte;
};

// The last keys sealed to on this thread, replaced in turn. A handful
// covers the devices of a conversation and the relay.
constexpr std::size_t cles_lues_max = 8;
struct CacheDeClesLues {
  std::array<std::shared_ptr<const CleAccordLue>, cles_lues_max> cles;
  std::size_t prochaine = 0;
};
thread_local CacheDeClesLues cache_de_cles_lues;

// Absent when the key is not 1600 bytes or fails the ML-KEM check.
std::shared_ptr<const CleAccordLue> cle_accord_lue(VueOctets publique) {
  if (publique.size() != taille_cle_accord) return nullptr;
  CacheDeClesLues& cache = cache_de_cles_lues;
  for (const auto& cle : cache.cles) {
    if (cle && std::equal(publique.begin(), publique.end(), cle->octets.begin())) return cle;
  }
  auto mlkem = pq::lire_cle_encapsulation_mlkem(publique.subspan(32));
  if (!mlkem) return nullptr;
  auto x25519 = CleX25519Preparee::preparer(publique.first(32));
  auto lue = std::make_shared<CleAccordLue>(
      CleAccordLue{{}, std::move(*x25519), std::move(*mlkem), empreinte(publique)});
  std::copy(publique.begin(), publique.end(), lue->octets.begin());
  cache.cles[cache.prochaine] = lue;
  cache.prochaine = (cache.prochaine + 1) % cles_lues_max;
  return lue;
}

}  // namespace

std::optional<CleAccordPreparee> preparer_cle_accord(VueOctets publique) {
  const auto lue = cle_accord_lue(publique);
  if (!lue) return std::nullopt;
  return CleAccordPreparee{lue->x25519, lue->mlkem};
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
  return combiner_kem(secret_mlkem, dh, ephemere, chiffre, empreinte(publique), libelle);
}

SecretHybride combiner_kem(std::span<const std::uint8_t, 32> secret_mlkem,
                           std::span<const std::uint8_t, 32> dh,
                           std::span<const std::uint8_t, 32> ephemere, VueOctets chiffre,
                           const Empreinte& h_publique, std::string_view libelle) {
  std::array<std::uint8_t, 96> sel;
  const Empreinte h_chiffre = empreinte(chiffre);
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
  const auto cle = cle_accord_lue(publique);
  if (!cle) return std::nullopt;
  const std::optional<Cle32> dh = x25519_accord(ephemere, cle->x25519);
  if (!dh) return std::nullopt;
  auto kem = pq::encapsuler_mlkem(cle->mlkem, alea);
  EncapsulationHybride resultat{x25519_cle_publique(ephemere), kem.chiffre, {}};
  resultat.secret = combiner_kem(kem.secret, dh->vue(), resultat.ephemere, kem.chiffre,
                                 cle->empreinte, libelle);
  effacer(kem.secret);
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
      combiner_kem(*k, dh->vue(), ephemere.first<32>(), chiffre, paire.empreinte_publique(), libelle);
  effacer(*k);
  return secret;
}

std::optional<Cle32> accord_x25519(const PaireKemHybride& paire, VueOctets publique) {
  return x25519_accord(paire.x25519_, publique);
}

}  // namespace orvath::protocole
