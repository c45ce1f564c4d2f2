#include "protocole/pq/mlkem.hpp"

#include "protocole/pq/effacement.hpp"
#include "protocole/pq/polynome_mlkem.hpp"
#include "protocole/pq/sha3.hpp"
#include "protocole/pq/shake.hpp"
#include "protocole/pq/temps_constant.hpp"

namespace orvath::protocole::pq {

namespace mlkem {

constexpr std::size_t taille_u = 32 * du;  // one compressed polynomial of u
constexpr std::size_t taille_v = 32 * dv;
constexpr std::size_t taille_dk_pke = k * taille_poly_12;
static_assert(k * taille_u + taille_v == mlkem_taille_chiffre);
static_assert(taille_dk_pke + 32 == mlkem_taille_cle_encapsulation);
static_assert(2 * taille_dk_pke + 96 == mlkem_taille_cle_decapsulation);

struct DonneesPubliques {
  Vecteur t;  // t̂, coefficients in [0, q)
  Matrice a;  // Â
  std::array<std::uint8_t, 32> rho;
  CleEncapsulationMlkemOctets octets;
  std::array<std::uint8_t, 32> h;  // H(ek)
};

struct DonneesSecretes {
  DonneesPubliques publique;
  Vecteur s;  // ŝ, coefficients in [0, q)
  std::array<std::uint8_t, 32> z;
  std::array<std::uint8_t, 32> d{};  // zeros when read from the encoded form

  DonneesSecretes() = default;
  DonneesSecretes(const DonneesSecretes&) = delete;
  DonneesSecretes& operator=(const DonneesSecretes&) = delete;
  ~DonneesSecretes() {
    effacer(&s, sizeof s);
    effacer(z.data(), z.size());
    effacer(d.data(), d.size());
  }
};

namespace {

// The polynomial vectors of a key are built in place (they are large).
template <typename T>
struct Effaceur {
  T& valeur;
  ~Effaceur() { effacer(&valeur, sizeof valeur); }
};

void completer_publique(DonneesPubliques& p) {
  for (int i = 0; i < k; ++i) {
    encoder_12(std::span(p.octets).subspan(i * taille_poly_12).first<taille_poly_12>(), p.t[i]);
  }
  std::copy(p.rho.begin(), p.rho.end(), p.octets.begin() + taille_dk_pke);
  p.h = sha3_256({p.octets});
}

// K-PKE.Encrypt(ek, m, r) (FIPS 203, Algorithm 14).
void chiffrer(ChiffreMlkem& c, const DonneesPubliques& ek, std::span<const std::uint8_t, 32> m,
              std::span<const std::uint8_t, 32> r) {
  Vecteur y;
  Vecteur e1;
  Polynome e2;
  Polynome resultat;
  Effaceur<Vecteur> effacer_y{y};
  Effaceur<Vecteur> effacer_e1{e1};
  Effaceur<Polynome> effacer_e2{e2};
  Effaceur<Polynome> effacer_resultat{resultat};
  static_assert(k == 4);
  echantillonner_cbd2_x4({&y[0], &y[1], &y[2], &y[3]}, r, 0);
  echantillonner_cbd2_x4({&e1[0], &e1[1], &e1[2], &e1[3]}, r, k);
  echantillonner_cbd2(e2, r, 2 * k);
  for (auto& p : y) {
    ntt(p);
  }
  for (int i = 0; i < k; ++i) {
    // Row i of the transpose: Â[j][i] for every j.
    std::array<const Polynome*, k> colonne;
    for (int j = 0; j < k; ++j) {
      colonne[j] = &ek.a[j][i];
    }
    produit_scalaire_ntt(resultat, colonne, y);
    ntt_inverse(resultat);
    ajouter(resultat, e1[i]);
    for (auto& x : resultat.c) {
      x = vers_positif(x);
    }
    compresser_encoder(std::span(c).subspan(i * taille_u, taille_u), resultat, du);
  }
  produit_scalaire_ntt(resultat, ek.t, y);
  ntt_inverse(resultat);
  ajouter(resultat, e2);
  Polynome mu;
  Effaceur<Polynome> effacer_mu{mu};
  depuis_message(mu, m);
  ajouter(resultat, mu);
  for (auto& x : resultat.c) {
    x = vers_positif(x);
  }
  compresser_encoder(std::span(c).subspan(k * taille_u, taille_v), resultat, dv);
}

// K-PKE.Decrypt(dk, c) (Algorithm 15).
void dechiffrer(std::span<std::uint8_t, 32> m, const Vecteur& s, const ChiffreMlkem& c) {
  Vecteur u;
  Polynome v;
  Polynome w;
  Effaceur<Polynome> effacer_v{v};
  Effaceur<Polynome> effacer_w{w};
  for (int i = 0; i < k; ++i) {
    decoder_decompresser(u[i], std::span(c).subspan(i * taille_u, taille_u), du);
    ntt(u[i]);
  }
  decoder_decompresser(v, std::span(c).subspan(k * taille_u, taille_v), dv);
  produit_scalaire_ntt(w, s, u);
  ntt_inverse(w);
  soustraire(v, w);
  vers_message(m, v);
}

ResultatEncapsulationMlkem encapsuler_interne(const DonneesPubliques& ek,
                                              std::span<const std::uint8_t, 32> m) {
  // (K, r) = G(m || H(ek))
  auto kr = sha3_512({m, ek.h});
  ResultatEncapsulationMlkem resultat;
  std::copy_n(kr.begin(), 32, resultat.secret.begin());
  chiffrer(resultat.chiffre, ek, m, std::span(kr).subspan<32, 32>());
  effacer(kr.data(), kr.size());
  return resultat;
}

}  // namespace
}  // namespace mlkem

// Builds keys from their blocks; the only way in to the private constructors.
struct AccesMlkem {
  static CleEncapsulationMlkem publique(std::shared_ptr<const mlkem::DonneesPubliques> d) {
    return CleEncapsulationMlkem(std::move(d));
  }
  static CleDecapsulationMlkem secrete(std::shared_ptr<const mlkem::DonneesSecretes> d) {
    return CleDecapsulationMlkem(std::move(d));
  }
  static const mlkem::DonneesPubliques& donnees(const CleEncapsulationMlkem& c) {
    return *c.donnees_;
  }
  static const mlkem::DonneesSecretes& donnees(const CleDecapsulationMlkem& c) {
    return *c.donnees_;
  }
};

const CleEncapsulationMlkemOctets& CleEncapsulationMlkem::octets() const noexcept {
  return donnees_->octets;
}

CleEncapsulationMlkem CleDecapsulationMlkem::cle_encapsulation() const noexcept {
  // Shares the secret block's ownership: the public key lives inside it.
  return CleEncapsulationMlkem(
      std::shared_ptr<const mlkem::DonneesPubliques>(donnees_, &donnees_->publique));
}

CleDecapsulationMlkem kem_cles_depuis_graines(std::span<const std::uint8_t, 32> d,
                                              std::span<const std::uint8_t, 32> z) {
  using namespace mlkem;
  auto cle = std::make_shared<DonneesSecretes>();
  std::copy(d.begin(), d.end(), cle->d.begin());
  std::copy(z.begin(), z.end(), cle->z.begin());
  DonneesPubliques& ek = cle->publique;

  // (rho, sigma) = G(d || k)
  const std::uint8_t parametre_k = k;
  auto rho_sigma = sha3_512({d, std::span(&parametre_k, 1)});
  std::copy_n(rho_sigma.begin(), 32, ek.rho.begin());
  const std::span<const std::uint8_t, 32> sigma = std::span(rho_sigma).subspan<32, 32>();

  generer_matrice(ek.a, ek.rho);
  Vecteur e;
  Effaceur<Vecteur> effacer_e{e};
  static_assert(k == 4);
  auto& s = cle->s;
  echantillonner_cbd2_x4({&s[0], &s[1], &s[2], &s[3]}, sigma, 0);
  echantillonner_cbd2_x4({&e[0], &e[1], &e[2], &e[3]}, sigma, k);
  effacer(rho_sigma.data() + 32, 32);
  for (int i = 0; i < k; ++i) {
    ntt(cle->s[i]);
    ntt(e[i]);
  }
  for (int i = 0; i < k; ++i) {
    produit_scalaire_ntt(ek.t[i], ek.a[i], cle->s);
    vers_montgomery(ek.t[i]);
    ajouter(ek.t[i], e[i]);
    for (auto& x : ek.t[i].c) {
      x = vers_positif(x);
    }
  }
  for (auto& p : cle->s) {
    for (auto& x : p.c) {
      x = vers_positif(x);
    }
  }
  completer_publique(ek);
  return AccesMlkem::secrete(std::move(cle));
}

std::expected<CleDecapsulationMlkem, ErreurPq> kem_cles_depuis_graine(
    std::span<const std::uint8_t> graine) {
  if (graine.size() != mlkem_taille_graine) {
    return std::unexpected(ErreurPq{"graine ML-KEM de taille incorrecte (64 octets attendus)"});
  }
  return kem_cles_depuis_graines(graine.first<32>(), graine.subspan<32, 32>());
}

GenerationMlkem generer_cles_mlkem(const TirageAleatoire& tirage) {
  std::array<std::uint8_t, mlkem_taille_graine> graine;
  tirage(std::span(graine).first(32));  // d
  tirage(std::span(graine).subspan(32));  // z
  auto cle = kem_cles_depuis_graines(std::span(graine).first<32>(),
                                     std::span(graine).subspan<32, 32>());
  return GenerationMlkem{graine, std::move(cle)};
}

CleEncapsulationMlkemOctets kem_encoder_polynomes(const CleEncapsulationMlkem& cle) {
  const auto& d = AccesMlkem::donnees(cle);
  CleEncapsulationMlkemOctets octets;
  for (int i = 0; i < mlkem::k; ++i) {
    mlkem::encoder_12(std::span(octets).subspan(i * mlkem::taille_poly_12).first<mlkem::taille_poly_12>(),
                      d.t[i]);
  }
  std::copy(d.rho.begin(), d.rho.end(), octets.begin() + mlkem::taille_dk_pke);
  return octets;
}

namespace {

// Decodes ek into `p`; false when a coefficient is q or more.
bool decoder_publique(mlkem::DonneesPubliques& p, std::span<const std::uint8_t> octets) {
  using namespace mlkem;
  bool reduit = true;
  for (int i = 0; i < k; ++i) {
    reduit &= decoder_12(p.t[i], octets.subspan(i * taille_poly_12).first<taille_poly_12>());
  }
  std::copy_n(octets.begin() + taille_dk_pke, 32, p.rho.begin());
  std::copy(octets.begin(), octets.end(), p.octets.begin());
  generer_matrice(p.a, p.rho);
  p.h = sha3_256({p.octets});
  return reduit;
}

}  // namespace

std::expected<CleEncapsulationMlkem, ErreurPq> lire_cle_encapsulation_mlkem(
    std::span<const std::uint8_t> octets) {
  if (octets.size() != mlkem_taille_cle_encapsulation) {
    return std::unexpected(
        ErreurPq{"clé d'encapsulation ML-KEM de taille incorrecte (1568 octets attendus)"});
  }
  auto p = std::make_shared<mlkem::DonneesPubliques>();
  if (!decoder_publique(*p, octets)) {
    return std::unexpected(
        ErreurPq{"clé d'encapsulation ML-KEM invalide : coefficient hors de l'intervalle"});
  }
  return AccesMlkem::publique(std::move(p));
}

ResultatEncapsulationMlkem encapsuler_mlkem(const CleEncapsulationMlkem& cle,
                                            std::span<const std::uint8_t, 32> m) {
  return mlkem::encapsuler_interne(AccesMlkem::donnees(cle), m);
}

ResultatEncapsulationMlkem encapsuler_mlkem(const CleEncapsulationMlkem& cle,
                                            const TirageAleatoire& tirage) {
  std::array<std::uint8_t, 32> m;
  tirage(m);
  auto resultat = encapsuler_mlkem(cle, m);
  effacer(m.data(), m.size());
  return resultat;
}

std::expected<ResultatEncapsulationMlkem, ErreurPq> encapsuler_mlkem(
    std::span<const std::uint8_t> cle, std::span<const std::uint8_t, 32> m) {
  auto lue = lire_cle_encapsulation_mlkem(cle);
  if (!lue) {
    return std::unexpected(std::move(lue.error()));
  }
  return encapsuler_mlkem(*lue, m);
}

std::expected<ResultatEncapsulationMlkem, ErreurPq> encapsuler_mlkem(
    std::span<const std::uint8_t> cle, const TirageAleatoire& tirage) {
  auto lue = lire_cle_encapsulation_mlkem(cle);
  if (!lue) {
    return std::unexpected(std::move(lue.error()));
  }
  return encapsuler_mlkem(*lue, tirage);
}

std::expected<SecretMlkem, ErreurPq> decapsuler_mlkem(const CleDecapsulationMlkem& cle,
                                                      std::span<const std::uint8_t> chiffre) {
  using namespace mlkem;
  if (chiffre.size() != mlkem_taille_chiffre) {
    return std::unexpected(ErreurPq{"chiffré ML-KEM de taille incorrecte (1568 octets attendus)"});
  }
  const auto& dk = AccesMlkem::donnees(cle);
  ChiffreMlkem c;
  std::copy(chiffre.begin(), chiffre.end(), c.begin());

  std::array<std::uint8_t, 32> m;
  dechiffrer(m, dk.s, c);
  // (K', r') = G(m' || h)
  auto kr = sha3_512({m, dk.publique.h});
  // K̄ = J(z || c)
  SecretMlkem secret;
  Shake256 j;
  j.absorber(dk.z);
  j.absorber(c);
  j.extraire(secret);

  ChiffreMlkem reprise;
  chiffrer(reprise, dk.publique, m, std::span(kr).subspan<32, 32>());
  // K' when c re-encrypts to itself, K̄ otherwise, without a branch.
  selectionner(secret, std::span(kr).first(32), masque_egalite(c, reprise));
  effacer(reprise.data(), reprise.size());
  effacer(m.data(), m.size());
  effacer(kr.data(), kr.size());
  return secret;
}

std::array<std::uint8_t, mlkem_taille_cle_decapsulation> encoder_cle_decapsulation_mlkem(
    const CleDecapsulationMlkem& cle) {
  using namespace mlkem;
  const auto& dk = AccesMlkem::donnees(cle);
  std::array<std::uint8_t, mlkem_taille_cle_decapsulation> octets;
  for (int i = 0; i < k; ++i) {
    encoder_12(std::span(octets).subspan(i * taille_poly_12).first<taille_poly_12>(), dk.s[i]);
  }
  auto suite = std::copy(dk.publique.octets.begin(), dk.publique.octets.end(),
                         octets.begin() + taille_dk_pke);
  suite = std::copy(dk.publique.h.begin(), dk.publique.h.end(), suite);
  std::copy(dk.z.begin(), dk.z.end(), suite);
  return octets;
}

std::expected<CleDecapsulationMlkem, ErreurPq> lire_cle_decapsulation_mlkem(
    std::span<const std::uint8_t> octets) {
  using namespace mlkem;
  if (octets.size() != mlkem_taille_cle_decapsulation) {
    return std::unexpected(
        ErreurPq{"clé de décapsulation ML-KEM de taille incorrecte (3168 octets attendus)"});
  }
  auto cle = std::make_shared<DonneesSecretes>();
  const auto ek = octets.subspan(taille_dk_pke, mlkem_taille_cle_encapsulation);
  const auto h = octets.subspan(taille_dk_pke + mlkem_taille_cle_encapsulation, 32);
  // The key's own values are taken mod q, as ByteDecode_12 does; only the
  // hash check of FIPS 203, 7.3, refuses a key.
  decoder_publique(cle->publique, ek);
  if (masque_egalite(cle->publique.h, h) == 0) {
    return std::unexpected(
        ErreurPq{"clé de décapsulation ML-KEM invalide : empreinte de la clé publique incohérente"});
  }
  for (int i = 0; i < k; ++i) {
    decoder_12(cle->s[i], octets.subspan(i * taille_poly_12).first<taille_poly_12>());
  }
  std::copy_n(octets.end() - 32, 32, cle->z.begin());
  return AccesMlkem::secrete(std::move(cle));
}

}  // namespace orvath::protocole::pq
