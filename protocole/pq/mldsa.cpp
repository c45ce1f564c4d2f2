#include "protocole/pq/mldsa.hpp"

#include <algorithm>

#include "protocole/pq/effacement.hpp"
#include "protocole/pq/polynome_mldsa.hpp"
#include "protocole/pq/shake.hpp"

namespace orvath::protocole::pq {

namespace mldsa {

constexpr std::size_t taille_z_total = l * taille_z;
static_assert(32 + k * taille_t1 == mldsa_taille_cle_publique);
static_assert(taille_c_tilde + taille_z_total + omega + k == mldsa_taille_signature);

struct DonneesVerification {
  std::array<std::uint8_t, 32> rho;
  std::array<std::uint8_t, 64> tr;  // H(pk, 64)
  VecteurK t1_ntt;                  // NTT(t1 * 2^d)
  Matrice a;
  CleVerificationMldsaOctets octets;
};

struct DonneesSignature {
  DonneesVerification publique;
  std::array<std::uint8_t, 32> cle_k;  // K
  VecteurL s1_ntt;
  VecteurK s2_ntt;
  VecteurK t0_ntt;

  DonneesSignature() = default;
  DonneesSignature(const DonneesSignature&) = delete;
  DonneesSignature& operator=(const DonneesSignature&) = delete;
  ~DonneesSignature() {
    effacer(cle_k.data(), cle_k.size());
    effacer(&s1_ntt, sizeof s1_ntt);
    effacer(&s2_ntt, sizeof s2_ntt);
    effacer(&t0_ntt, sizeof t0_ntt);
  }
};

namespace {

template <typename T>
struct Effaceur {
  T& valeur;
  ~Effaceur() { effacer(&valeur, sizeof valeur); }
};

// Any int32 of moderate size to [0, q).
inline std::int32_t normaliser(std::int32_t a) noexcept {
  return ajouter_q_si_negatif(reduire32(a));
}

// tr and NTT(t1 * 2^d) from the encoded key held in `v.octets`; the
// matrix is expanded unless the caller already has it.
void preparer_verification(DonneesVerification& v, bool avec_matrice) {
  std::copy_n(v.octets.begin(), 32, v.rho.begin());
  for (int i = 0; i < k; ++i) {
    depaqueter_t1(v.t1_ntt[i], std::span(v.octets).subspan(32 + i * taille_t1).first<taille_t1>());
    for (auto& c : v.t1_ntt[i].c) {
      c <<= d;
    }
    ntt(v.t1_ntt[i]);
  }
  Shake256 h;
  h.absorber(v.octets);
  h.extraire(v.tr);
  if (avec_matrice) {
    generer_matrice(v.a, v.rho);
  }
}

// mu = H(tr || M', 64) with M' = 0 || |ctx| || ctx || M (pure mode).
std::array<std::uint8_t, 64> representant(const DonneesVerification& v,
                                          std::span<const std::uint8_t> message,
                                          std::span<const std::uint8_t> contexte) {
  Shake256 h;
  const std::array<std::uint8_t, 2> entete{0, static_cast<std::uint8_t>(contexte.size())};
  h.absorber(v.tr);
  h.absorber(entete);
  h.absorber(contexte);
  h.absorber(message);
  std::array<std::uint8_t, 64> mu;
  h.extraire(mu);
  return mu;
}

bool verifier_interne(const DonneesVerification& v, std::span<const std::uint8_t, 64> mu,
                      std::span<const std::uint8_t> signature) {
  if (signature.size() != mldsa_taille_signature) {
    return false;
  }
  const auto c_tilde = signature.first<taille_c_tilde>();
  VecteurL z;
  for (int j = 0; j < l; ++j) {
    depaqueter_z(z[j], signature.subspan(taille_c_tilde + j * taille_z).first<taille_z>());
  }
  VecteurK h;
  if (!depaqueter_indices(h, signature.subspan(taille_c_tilde + taille_z_total).first<omega + k>())) {
    return false;
  }
  for (const auto& p : z) {
    if (depasse_norme(p, gamma1 - beta)) {
      return false;
    }
  }
  Polynome c;
  echantillonner_boule(c, c_tilde);
  ntt(c);
  for (auto& p : z) {
    ntt(p);
  }
  Shake256 hachage;
  hachage.absorber(mu);
  for (int i = 0; i < k; ++i) {
    // w'_approx = NTT^-1(Â o NTT(z) - NTT(c) o NTT(t1 * 2^d))
    Polynome w;
    Polynome ct1;
    produit_scalaire_ntt(w, v.a[i], z);
    produit_ntt(ct1, c, v.t1_ntt[i]);
    for (int j = 0; j < n; ++j) {
      w.c[j] = reduire32(w.c[j] - ct1.c[j]);
    }
    ntt_inverse(w);
    for (auto& x : w.c) {
      x = normaliser(x);
    }
    Polynome w1;
    utiliser_indices(w1, h[i], w);
    std::array<std::uint8_t, taille_w1> octets;
    empaqueter_w1(octets, w1);
    hachage.absorber(octets);
  }
  std::array<std::uint8_t, taille_c_tilde> c_tilde_calcule;
  hachage.extraire(c_tilde_calcule);
  return std::equal(c_tilde_calcule.begin(), c_tilde_calcule.end(), c_tilde.begin());
}

SignatureMldsa signer_interne(const DonneesSignature& s, std::span<const std::uint8_t, 64> mu,
                              std::span<const std::uint8_t, 32> rnd) {
  const DonneesVerification& v = s.publique;
  // rho'' = H(K || rnd || mu, 64)
  std::array<std::uint8_t, 64> rho_seconde;
  {
    Shake256 h;
    h.absorber(s.cle_k);
    h.absorber(rnd);
    h.absorber(mu);
    h.extraire(rho_seconde);
  }
  VecteurL y;
  VecteurL y_ntt;
  VecteurL z;
  VecteurK w;
  VecteurK w_moins_cs2;
  VecteurK w_moins_cs2_plus_ct0;
  VecteurK h;
  Polynome c;
  Polynome produit;
  Polynome r0;
  Effaceur<std::array<std::uint8_t, 64>> e1{rho_seconde};
  Effaceur<VecteurL> e2{y};
  Effaceur<VecteurL> e3{y_ntt};
  Effaceur<VecteurL> e4{z};
  Effaceur<VecteurK> e5{w};
  Effaceur<VecteurK> e6{w_moins_cs2};
  Effaceur<VecteurK> e7{w_moins_cs2_plus_ct0};
  Effaceur<Polynome> e8{produit};
  Effaceur<Polynome> e9{r0};

  SignatureMldsa signature;
  const auto c_tilde = std::span(signature).first<taille_c_tilde>();
  for (std::uint32_t kappa = 0;; kappa += l) {
    static_assert(l == 7);
    echantillonner_masque_x4({&y[0], &y[1], &y[2], &y[3]}, rho_seconde,
                             static_cast<std::uint16_t>(kappa), 4);
    echantillonner_masque_x4({&y[4], &y[5], &y[6], nullptr}, rho_seconde,
                             static_cast<std::uint16_t>(kappa + 4), 3);
    for (int j = 0; j < l; ++j) {
      y_ntt[j] = y[j];
      ntt(y_ntt[j]);
    }
    // w = NTT^-1(Â o NTT(y)); c_tilde = H(mu || w1Encode(HighBits(w)), 64)
    Shake256 hachage;
    hachage.absorber(mu);
    for (int i = 0; i < k; ++i) {
      produit_scalaire_ntt(w[i], v.a[i], y_ntt);
      ntt_inverse(w[i]);
      for (auto& x : w[i].c) {
        x = normaliser(x);
      }
      Polynome w1;
      bits_hauts(w1, w[i]);
      std::array<std::uint8_t, taille_w1> octets;
      empaqueter_w1(octets, w1);
      hachage.absorber(octets);
    }
    hachage.extraire(c_tilde);
    echantillonner_boule(c, c_tilde);
    ntt(c);

    // Every check is computed before deciding, so that a rejection does not
    // tell which bound was crossed.
    bool rejet = false;
    for (int j = 0; j < l; ++j) {
      produit_ntt(produit, c, s.s1_ntt[j]);
      ntt_inverse(produit);
      for (int t = 0; t < n; ++t) {
        z[j].c[t] = y[j].c[t] + centrer(produit.c[t]);
      }
      rejet |= depasse_norme(z[j], gamma1 - beta);
    }
    for (int i = 0; i < k; ++i) {
      produit_ntt(produit, c, s.s2_ntt[i]);
      ntt_inverse(produit);
      for (int t = 0; t < n; ++t) {
        w_moins_cs2[i].c[t] = normaliser(w[i].c[t] - centrer(produit.c[t]));
        std::int32_t haut;
        decomposer(haut, r0.c[t], w_moins_cs2[i].c[t]);
      }
      rejet |= depasse_norme(r0, gamma2 - beta);
      produit_ntt(produit, c, s.t0_ntt[i]);
      ntt_inverse(produit);
      for (auto& x : produit.c) {
        x = centrer(x);
      }
      rejet |= depasse_norme(produit, gamma2);
      for (int t = 0; t < n; ++t) {
        w_moins_cs2_plus_ct0[i].c[t] = normaliser(w_moins_cs2[i].c[t] + produit.c[t]);
      }
    }
    int uns = 0;
    for (int i = 0; i < k; ++i) {
      uns += faire_indices(h[i], w_moins_cs2_plus_ct0[i], w_moins_cs2[i]);
    }
    rejet |= uns > omega;
    if (rejet) {
      continue;
    }
    for (int j = 0; j < l; ++j) {
      empaqueter_z(std::span(signature).subspan(taille_c_tilde + j * taille_z).first<taille_z>(), z[j]);
    }
    empaqueter_indices(std::span(signature).subspan(taille_c_tilde + taille_z_total).first<omega + k>(), h);
    return signature;
  }
}

}  // namespace
}  // namespace mldsa

struct AccesMldsa {
  static CleVerificationMldsa publique(std::shared_ptr<const mldsa::DonneesVerification> d) {
    return CleVerificationMldsa(std::move(d));
  }
  static CleSignatureMldsa secrete(std::shared_ptr<const mldsa::DonneesSignature> d) {
    return CleSignatureMldsa(std::move(d));
  }
  static const mldsa::DonneesVerification& donnees(const CleVerificationMldsa& c) {
    return *c.donnees_;
  }
  static const mldsa::DonneesSignature& donnees(const CleSignatureMldsa& c) { return *c.donnees_; }
};

const CleVerificationMldsaOctets& CleVerificationMldsa::octets() const noexcept {
  return donnees_->octets;
}

CleVerificationMldsa CleSignatureMldsa::cle_verification() const noexcept {
  return CleVerificationMldsa(
      std::shared_ptr<const mldsa::DonneesVerification>(donnees_, &donnees_->publique));
}

CleSignatureMldsa mldsa_cles_depuis_graine(std::span<const std::uint8_t, mldsa_taille_graine> xi) {
  using namespace mldsa;
  auto cle = std::make_shared<DonneesSignature>();
  DonneesVerification& v = cle->publique;

  // (rho, rho', K) = H(xi || k || l, 128)
  std::array<std::uint8_t, 128> graines;
  {
    Shake256 h;
    const std::array<std::uint8_t, 2> parametres{k, l};
    h.absorber(xi);
    h.absorber(parametres);
    h.extraire(graines);
  }
  std::copy_n(graines.begin(), 32, v.rho.begin());
  const auto rho_prime = std::span(graines).subspan<32, 64>();
  std::copy_n(graines.begin() + 96, 32, cle->cle_k.begin());

  generer_matrice(v.a, v.rho);
  VecteurK s2;
  VecteurK t0;
  Effaceur<VecteurK> e1{s2};
  Effaceur<VecteurK> e2{t0};
  // s1 takes the indices 0 .. l - 1 and s2 the indices l .. l + k - 1:
  // fifteen streams, four at a time.
  std::array<Polynome*, l + k> secrets;
  for (int r = 0; r < l; ++r) secrets[r] = &cle->s1_ntt[r];
  for (int r = 0; r < k; ++r) secrets[l + r] = &s2[r];
  for (int premier = 0; premier < l + k; premier += 4) {
    const int nombre = std::min(4, l + k - premier);
    std::array<Polynome*, 4> groupe{};
    for (int t = 0; t < nombre; ++t) groupe[t] = secrets[premier + t];
    echantillonner_borne_x4(groupe, rho_prime, static_cast<std::uint16_t>(premier), nombre);
  }
  for (auto& p : cle->s1_ntt) {
    ntt(p);
  }
  effacer(graines.data() + 32, graines.size() - 32);

  for (int i = 0; i < k; ++i) {
    // t = NTT^-1(Â o NTT(s1)) + s2, then (t1, t0) = Power2Round(t)
    Polynome t;
    Polynome t1;
    Effaceur<Polynome> e3{t};
    produit_scalaire_ntt(t, v.a[i], cle->s1_ntt);
    ntt_inverse(t);
    for (int j = 0; j < n; ++j) {
      t.c[j] = normaliser(t.c[j] + s2[i].c[j]);
    }
    arrondir_puissance_2(t1, t0[i], t);
    empaqueter_t1(std::span(v.octets).subspan(32 + i * taille_t1).first<taille_t1>(), t1);
    cle->s2_ntt[i] = s2[i];
    ntt(cle->s2_ntt[i]);
    cle->t0_ntt[i] = t0[i];
    ntt(cle->t0_ntt[i]);
  }
  std::copy(v.rho.begin(), v.rho.end(), v.octets.begin());
  preparer_verification(v, false);
  return AccesMldsa::secrete(std::move(cle));
}

std::expected<CleSignatureMldsa, ErreurPq> mldsa_cles_depuis_graine_octets(
    std::span<const std::uint8_t> graine) {
  if (graine.size() != mldsa_taille_graine) {
    return std::unexpected(ErreurPq{"graine ML-DSA de taille incorrecte (32 octets attendus)"});
  }
  return mldsa_cles_depuis_graine(graine.first<mldsa_taille_graine>());
}

GenerationMldsa generer_cles_mldsa(const TirageAleatoire& tirage) {
  std::array<std::uint8_t, mldsa_taille_graine> graine;
  tirage(graine);
  auto cle = mldsa_cles_depuis_graine(graine);
  return GenerationMldsa{graine, std::move(cle)};
}

std::expected<CleVerificationMldsa, ErreurPq> lire_cle_mldsa(std::span<const std::uint8_t> octets) {
  if (octets.size() != mldsa_taille_cle_publique) {
    return std::unexpected(
        ErreurPq{"clé publique ML-DSA de taille incorrecte (2592 octets attendus)"});
  }
  auto v = std::make_shared<mldsa::DonneesVerification>();
  std::copy(octets.begin(), octets.end(), v->octets.begin());
  mldsa::preparer_verification(*v, true);
  return AccesMldsa::publique(std::move(v));
}

SignatureMldsa signer_mldsa_depuis_mu(const CleSignatureMldsa& cle,
                                      std::span<const std::uint8_t, 64> mu,
                                      std::span<const std::uint8_t, 32> rnd) {
  return mldsa::signer_interne(AccesMldsa::donnees(cle), mu, rnd);
}

std::expected<SignatureMldsa, ErreurPq> signer_mldsa(const CleSignatureMldsa& cle,
                                                    std::span<const std::uint8_t> message,
                                                    std::span<const std::uint8_t> contexte) {
  if (contexte.size() > mldsa_taille_contexte_max) {
    return std::unexpected(ErreurPq{"contexte ML-DSA trop long (255 octets au plus)"});
  }
  const auto& s = AccesMldsa::donnees(cle);
  const auto mu = mldsa::representant(s.publique, message, contexte);
  const std::array<std::uint8_t, 32> rnd{};  // deterministic variant
  return mldsa::signer_interne(s, mu, rnd);
}

SignatureMldsa signer_mldsa(const CleSignatureMldsa& cle, std::span<const std::uint8_t> message) {
  // The empty context is always accepted.
  return *signer_mldsa(cle, message, std::span<const std::uint8_t>());
}

bool verifier_mldsa(const CleVerificationMldsa& cle, std::span<const std::uint8_t> message,
                    std::span<const std::uint8_t> signature, std::span<const std::uint8_t> contexte) {
  if (contexte.size() > mldsa_taille_contexte_max) {
    return false;
  }
  const auto& v = AccesMldsa::donnees(cle);
  const auto mu = mldsa::representant(v, message, contexte);
  return mldsa::verifier_interne(v, mu, signature);
}

bool verifier_mldsa(const CleVerificationMldsa& cle, std::span<const std::uint8_t> message,
                    std::span<const std::uint8_t> signature) {
  return verifier_mldsa(cle, message, signature, std::span<const std::uint8_t>());
}

}  // namespace orvath::protocole::pq
