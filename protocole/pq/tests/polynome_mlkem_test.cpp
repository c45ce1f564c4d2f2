// ML-KEM ring arithmetic: the constant-time reductions and compression
// over their whole input ranges, and NTT-domain products against the
// schoolbook product in Z_q[X]/(X^256 + 1).
#include <gtest/gtest.h>

#include <random>

#include "protocole/pq/tests/par_voie.hpp"

#include "protocole/pq/polynome_mlkem.hpp"

namespace orvath::protocole::pq::mlkem {
namespace {

int modulo(long a) { return static_cast<int>(((a % q) + q) % q); }

TEST(PolynomeMlkem, ReductionsSurToutLeDomaine) {
  for (int a = -32768; a <= 32767; ++a) {
    const int b = reduire_barrett(static_cast<std::int16_t>(a));
    ASSERT_EQ(modulo(b), modulo(a)) << a;
    ASSERT_LE(std::abs(b), (q - 1) / 2) << a;
  }
  // Montgomery: r = a / 2^16 mod q, |r| < q, over the documented input range.
  std::mt19937 alea(3);
  const long inverse_r = 169;  // 2^-16 mod q
  ASSERT_EQ((65536L * inverse_r) % q, 1);
  for (int i = 0; i < 200000; ++i) {
    const std::int32_t a = static_cast<std::int32_t>(alea() % (2L * q * 32768)) - q * 32768;
    const int r = reduire_montgomery(a);
    ASSERT_LT(std::abs(r), q);
    ASSERT_EQ(modulo(r), modulo(static_cast<long>(modulo(a)) * inverse_r));
  }
}

TEST(PolynomeMlkem, CompressionEgaleLArrondiExact) {
  for (int d : {1, 4, 5, 10, 11}) {
    for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(q); ++x) {
      // round(2^d x / q) mod 2^d, ties up, in exact integer arithmetic.
      const std::uint32_t attendu = (((x << (d + 1)) + q) / (2 * q)) & ((1u << d) - 1);
      ASSERT_EQ(compresser(x, d), attendu) << "d " << d << " x " << x;
    }
  }
}

TEST(PolynomeMlkem, CompressionPuisDecompressionRestePres) {
  // Decompress_d(Compress_d(x)) is within round(q / 2^(d+1)) of x, mod q.
  std::mt19937 alea(4);
  for (int d : {du, dv}) {
    Polynome p;
    for (auto& c : p.c) c = static_cast<std::int16_t>(alea() % q);
    std::vector<std::uint8_t> octets(32 * d);
    compresser_encoder(octets, p, d);
    Polynome r;
    decoder_decompresser(r, octets, d);
    const int borne = (q + (1 << d)) / (1 << (d + 1));
    for (int i = 0; i < n; ++i) {
      const int ecart = modulo(r.c[i] - p.c[i]);
      EXPECT_LE(std::min(ecart, q - ecart), borne) << "d " << d << " i " << i;
    }
  }
}

Polynome aleatoire(std::mt19937& alea) {
  Polynome p;
  for (auto& c : p.c) c = static_cast<std::int16_t>(alea() % q);
  return p;
}

// a * b in Z_q[X]/(X^256 + 1), the slow way.
std::vector<long> produit_naif(const Polynome& a, const Polynome& b) {
  std::vector<long> r(n, 0);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const long p = static_cast<long>(a.c[i]) * b.c[j];
      if (i + j < n) {
        r[i + j] += p;
      } else {
        r[i + j - n] -= p;
      }
    }
  }
  for (auto& c : r) c = modulo(c);
  return r;
}

using PolynomeMlkemParVoie = tests::ParVoie;

TEST_P(PolynomeMlkemParVoie, ProduitParNttEgaleProduitNaif) {
  std::mt19937 alea(5);
  for (int essai = 0; essai < 20; ++essai) {
    Vecteur a;
    Vecteur b;
    for (int j = 0; j < k; ++j) {
      a[j] = aleatoire(alea);
      b[j] = aleatoire(alea);
    }
    std::vector<long> attendu(n, 0);
    for (int j = 0; j < k; ++j) {
      const auto p = produit_naif(a[j], b[j]);
      for (int i = 0; i < n; ++i) attendu[i] = modulo(attendu[i] + p[i]);
    }
    for (int j = 0; j < k; ++j) {
      ntt(a[j]);
      ntt(b[j]);
    }
    Polynome r;
    produit_scalaire_ntt(r, a, b);
    ntt_inverse(r);
    for (int i = 0; i < n; ++i) {
      ASSERT_LT(std::abs(r.c[i]), q);
      ASSERT_EQ(modulo(r.c[i]), attendu[i]) << "essai " << essai << " i " << i;
    }
  }
}

TEST(PolynomeMlkem, DecodageDouzeBitsSignaleLesValeursHorsModule) {
  struct Cas {
    std::uint16_t valeur;
    bool reduit;
  };
  for (const Cas c : {Cas{0, true}, Cas{3328, true}, Cas{3329, false}, Cas{4095, false}}) {
    std::array<std::uint8_t, taille_poly_12> octets{};
    // The value goes to coefficient 7 (odd: high half of a 3-byte group).
    octets[10] = static_cast<std::uint8_t>((c.valeur & 0x0F) << 4);
    octets[11] = static_cast<std::uint8_t>(c.valeur >> 4);
    Polynome p;
    EXPECT_EQ(decoder_12(p, octets), c.reduit) << c.valeur;
    EXPECT_EQ(p.c[7], c.valeur % q);
    std::array<std::uint8_t, taille_poly_12> encore;
    encoder_12(encore, p);
    EXPECT_EQ(encore == octets, c.reduit);
  }
}

ORVATH_PQ_SUR_CHAQUE_VOIE(PolynomeMlkemParVoie);

}  // namespace
}  // namespace orvath::protocole::pq::mlkem
