// ML-DSA ring arithmetic: the division-free rounding functions against
// their definitions over all of [0, q), the centring and norm check, and
// NTT-domain products against the schoolbook product.
#include <gtest/gtest.h>

#include <random>

#include "protocole/pq/tests/par_voie.hpp"

#include "protocole/pq/polynome_mldsa.hpp"

namespace orvath::protocole::pq::mldsa {
namespace {

long modulo(long a, long m) { return ((a % m) + m) % m; }

// r mod+- m: the representative in (-m/2, m/2].
long modulo_centre(long r, long m) {
  long r0 = modulo(r, m);
  if (r0 > m / 2) r0 -= m;
  return r0;
}

TEST(PolynomeMldsa, DecompositionEtArrondiSelonLaDefinition) {
  Polynome t;
  Polynome t1;
  Polynome t0;
  for (std::int32_t r = 0; r < q; ++r) {
    // Decompose (FIPS 204, Algorithm 36).
    long r0 = modulo_centre(r, 2 * gamma2);
    long r1;
    if (r - r0 == q - 1) {
      r1 = 0;
      r0 -= 1;
    } else {
      r1 = (r - r0) / (2 * gamma2);
    }
    std::int32_t a1, a0;
    decomposer(a1, a0, r);
    ASSERT_EQ(a1, r1) << r;
    ASSERT_EQ(a0, r0) << r;

    // Power2Round (Algorithm 35), by blocks of n.
    t.c[r % n] = r;
    if (r % n == n - 1 || r == q - 1) {
      arrondir_puissance_2(t1, t0, t);
      for (int i = 0; i <= r % n; ++i) {
        const long v = t.c[i];
        const long attendu0 = modulo_centre(v, 1 << d);
        ASSERT_EQ(t0.c[i], attendu0) << v;
        ASSERT_EQ(t1.c[i], (v - attendu0) >> d) << v;
      }
    }
  }
}

TEST(PolynomeMldsa, CentrageEtNorme) {
  for (std::int32_t a : {0, 1, -1, q, -q, (q - 1) / 2, (q + 1) / 2, -(q - 1) / 2, 2 * q + 5,
                         (1 << 30), -(1 << 30)}) {
    const std::int32_t c = centrer(a);
    EXPECT_EQ(modulo(c, q), modulo(a, q)) << a;
    EXPECT_LE(std::abs(c), (q - 1) / 2) << a;
  }
  Polynome p{};
  p.c[17] = 99;
  EXPECT_FALSE(depasse_norme(p, 100));
  p.c[200] = -100;
  EXPECT_TRUE(depasse_norme(p, 100));
  p.c[200] = 100;
  EXPECT_TRUE(depasse_norme(p, 100));
}

using PolynomeMldsaParVoie = tests::ParVoie;

TEST_P(PolynomeMldsaParVoie, ProduitParNttEgaleProduitNaif) {
  std::mt19937 alea(6);
  for (int essai = 0; essai < 10; ++essai) {
    VecteurL a;
    VecteurL b;
    for (auto* v : {&a, &b}) {
      for (auto& p : *v) {
        for (auto& c : p.c) c = static_cast<std::int32_t>(alea() % (2 * q - 1)) - (q - 1);
      }
    }
    std::vector<long> attendu(n, 0);
    for (int j = 0; j < l; ++j) {
      for (int x = 0; x < n; ++x) {
        for (int y = 0; y < n; ++y) {
          const long p = modulo(static_cast<long>(a[j].c[x]) * b[j].c[y], q);
          auto& cible = attendu[(x + y) % n];
          cible = modulo(x + y < n ? cible + p : cible - p, q);
        }
      }
    }
    for (int j = 0; j < l; ++j) {
      ntt(a[j]);
      ntt(b[j]);
    }
    Polynome r;
    produit_scalaire_ntt(r, a, b);
    ntt_inverse(r);
    for (int i = 0; i < n; ++i) {
      ASSERT_LT(std::abs(r.c[i]), q);
      ASSERT_EQ(modulo(r.c[i], q), attendu[i]) << "essai " << essai << " i " << i;
    }
  }
}

TEST(PolynomeMldsa, IndicesMalFormesRefuses) {
  VecteurK h;
  std::array<std::uint8_t, omega + k> octets{};
  // Two hints in polynomial 0 at positions 3 and 9.
  octets[0] = 3;
  octets[1] = 9;
  for (int i = 0; i < k; ++i) octets[omega + i] = 2;
  ASSERT_TRUE(depaqueter_indices(h, octets));
  EXPECT_EQ(h[0].c[3], 1);
  EXPECT_EQ(h[0].c[9], 1);
  std::array<std::uint8_t, omega + k> encore;
  empaqueter_indices(encore, h);
  EXPECT_EQ(encore, octets);

  struct Defaut {
    const char* nom;
    void (*appliquer)(std::array<std::uint8_t, omega + k>&);
  };
  const Defaut defauts[] = {
      {"positions dans le désordre", [](auto& o) { o[0] = 9, o[1] = 3; }},
      {"position répétée", [](auto& o) { o[1] = 3; }},
      {"compteur décroissant", [](auto& o) { o[omega + 3] = 1; }},
      {"compteur au-delà d'omega", [](auto& o) { for (int i = 0; i < k; ++i) o[omega + i] = omega + 1; }},
      {"octet de bourrage non nul", [](auto& o) { o[omega - 1] = 1; }},
  };
  for (const auto& defaut : defauts) {
    auto altere = octets;
    defaut.appliquer(altere);
    EXPECT_FALSE(depaqueter_indices(h, altere)) << defaut.nom;
  }
}

ORVATH_PQ_SUR_CHAQUE_VOIE(PolynomeMldsaParVoie);

}  // namespace
}  // namespace orvath::protocole::pq::mldsa
