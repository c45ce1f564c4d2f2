// SHA-3 and SHAKE checked against OpenSSL's one-shot digests, with input
// lengths around the rate boundaries and the XOF fed and drained in chunks.
#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "protocole/pq/keccak_x4.hpp"
#include "protocole/pq/sha3.hpp"
#include "protocole/pq/tests/par_voie.hpp"
#include "protocole/pq/voie_calcul.hpp"
#include "protocole/pq/shake.hpp"

namespace orvath::protocole::pq {
namespace {

std::vector<std::uint8_t> digest_openssl(const EVP_MD* algo, std::span<const std::uint8_t> entree,
                                         std::size_t longueur) {
  std::vector<std::uint8_t> sortie(longueur);
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EXPECT_EQ(EVP_DigestInit_ex(ctx, algo, nullptr), 1);
  EXPECT_EQ(EVP_DigestUpdate(ctx, entree.data(), entree.size()), 1);
  if (EVP_MD_get_flags(algo) & EVP_MD_FLAG_XOF) {
    EXPECT_EQ(EVP_DigestFinalXOF(ctx, sortie.data(), sortie.size()), 1);
  } else {
    unsigned int n = 0;
    EXPECT_EQ(EVP_DigestFinal_ex(ctx, sortie.data(), &n), 1);
    EXPECT_EQ(n, longueur);
  }
  EVP_MD_CTX_free(ctx);
  return sortie;
}

std::vector<std::uint8_t> octets_aleatoires(std::mt19937_64& alea, std::size_t n) {
  std::vector<std::uint8_t> v(n);
  for (auto& o : v) {
    o = static_cast<std::uint8_t>(alea());
  }
  return v;
}

// Lengths that cross each rate (72, 136, 168) and its padding corner cases.
std::vector<std::size_t> longueurs_limites() {
  std::vector<std::size_t> l;
  for (std::size_t taux : {72u, 136u, 168u}) {
    for (std::size_t k = 0; k <= 3; ++k) {
      for (int delta = -2; delta <= 2; ++delta) {
        const auto n = static_cast<long>(k * taux) + delta;
        if (n >= 0) {
          l.push_back(static_cast<std::size_t>(n));
        }
      }
    }
  }
  return l;
}

using KeccakParVoie = tests::ParVoie;

TEST_P(KeccakParVoie, Sha3EgaleOpenSslAutourDesBlocs) {
  std::mt19937_64 alea(1);
  for (std::size_t n : longueurs_limites()) {
    const auto entree = octets_aleatoires(alea, n);
    const auto a = sha3_256({entree});
    const auto b = sha3_512({entree});
    EXPECT_EQ(std::vector<std::uint8_t>(a.begin(), a.end()),
              digest_openssl(EVP_sha3_256(), entree, 32))
        << "longueur " << n;
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin(), b.end()),
              digest_openssl(EVP_sha3_512(), entree, 64))
        << "longueur " << n;
    // The multi-chunk form is the hash of their concatenation.
    const std::size_t coupe = n / 3;
    const auto c = sha3_256({std::span(entree).first(coupe), std::span(entree).subspan(coupe)});
    EXPECT_EQ(c, a);
  }
}

TEST(Keccak, Sha3VideConnu) {
  // FIPS 202 example value for the empty message.
  const auto h = sha3_256({});
  const std::array<std::uint8_t, 4> debut{0xa7, 0xff, 0xc6, 0xf8};
  EXPECT_TRUE(std::equal(debut.begin(), debut.end(), h.begin()));
}

template <typename Xof>
void verifier_xof_par_morceaux(const EVP_MD* algo) {
  std::mt19937_64 alea(2);
  for (std::size_t n : longueurs_limites()) {
    const auto entree = octets_aleatoires(alea, n);
    const std::size_t longueur_sortie = 3 * Xof::taux_octets + 5;
    const auto attendu = digest_openssl(algo, entree, longueur_sortie);

    // Absorb and squeeze in chunks of random sizes, zero included.
    Xof xof;
    std::size_t pos = 0;
    while (pos < entree.size()) {
      const std::size_t m = std::min<std::size_t>(alea() % 200, entree.size() - pos);
      xof.absorber(std::span(entree).subspan(pos, m));
      pos += m;
    }
    std::vector<std::uint8_t> sortie(longueur_sortie);
    pos = 0;
    while (pos < sortie.size()) {
      const std::size_t m = std::min<std::size_t>(alea() % 300, sortie.size() - pos);
      xof.extraire(std::span(sortie).subspan(pos, m));
      pos += m;
    }
    EXPECT_EQ(sortie, attendu) << "longueur " << n;

    // After a reset the same object gives the one-shot result again.
    xof.reinitialiser();
    xof.absorber(entree);
    std::vector<std::uint8_t> encore(longueur_sortie);
    xof.extraire(encore);
    EXPECT_EQ(encore, attendu);
  }
}

TEST_P(KeccakParVoie, Shake128ParMorceauxEgaleOpenSsl) { verifier_xof_par_morceaux<Shake128>(EVP_shake128()); }

TEST_P(KeccakParVoie, Shake256ParMorceauxEgaleOpenSsl) { verifier_xof_par_morceaux<Shake256>(EVP_shake256()); }

// The four-way sponge gives, stream by stream, what the single sponge
// gives, on the AVX2 path (when the processor has it) and the portable one.
TEST(Keccak, QuatreFluxEgalentQuatreEponges) {
  std::mt19937_64 alea(3);
  for (const auto voie : {VoieCalcul::Automatique, VoieCalcul::Portable}) {
    const tests::VoieImposee imposee(voie);
    for (std::size_t taux : {Shake128::taux_octets, Shake256::taux_octets}) {
      for (std::size_t longueur : {std::size_t{0}, std::size_t{33}, std::size_t{34}, std::size_t{66},
                                   taux - 1}) {
        std::array<std::vector<std::uint8_t>, 4> messages;
        std::array<std::span<const std::uint8_t>, 4> vues;
        for (int f = 0; f < 4; ++f) {
          messages[f] = octets_aleatoires(alea, longueur);
          vues[f] = messages[f];
        }
        Shake4x x4(taux);
        x4.absorber(vues);
        std::array<std::vector<std::uint8_t>, 4> sorties;
        for (auto& s : sorties) s.resize(3 * taux);
        for (std::size_t bloc = 0; bloc < 3; ++bloc) {
          x4.extraire_bloc({sorties[0].data() + bloc * taux, sorties[1].data() + bloc * taux,
                            sorties[2].data() + bloc * taux, sorties[3].data() + bloc * taux});
        }
        for (int f = 0; f < 4; ++f) {
          std::vector<std::uint8_t> attendu(3 * taux);
          if (taux == Shake128::taux_octets) {
            shake128(messages[f], attendu);
          } else {
            shake256(messages[f], attendu);
          }
          EXPECT_EQ(sorties[f], attendu) << "taux " << taux << " longueur " << longueur << " flux " << f;
        }
      }
    }
  }
}

ORVATH_PQ_SUR_CHAQUE_VOIE(KeccakParVoie);

}  // namespace
}  // namespace orvath::protocole::pq
