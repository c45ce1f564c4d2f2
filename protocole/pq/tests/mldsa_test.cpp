// ML-DSA-87 behaviour: determinism, context separation and its limit,
// size refusals, rejection of altered messages and signatures, and the
// order of random draws.
#include <gtest/gtest.h>

#include <vector>

#include "protocole/pq/mldsa.hpp"

namespace orvath::protocole::pq {
namespace {

std::array<std::uint8_t, 32> graine_fixe(std::uint8_t base) {
  std::array<std::uint8_t, 32> g;
  for (std::size_t i = 0; i < g.size(); ++i) g[i] = static_cast<std::uint8_t>(base + 3 * i);
  return g;
}

std::vector<std::uint8_t> octets(std::string_view texte) {
  return std::vector<std::uint8_t>(texte.begin(), texte.end());
}

class Mldsa : public ::testing::Test {
 protected:
  const CleSignatureMldsa cle = mldsa_cles_depuis_graine(graine_fixe(1));
  const CleVerificationMldsa publique = cle.cle_verification();
  const std::vector<std::uint8_t> message = octets("message signé");
};

TEST_F(Mldsa, SignatureDeterministeEtVerifiee) {
  const auto a = signer_mldsa(cle, message);
  const auto b = signer_mldsa(mldsa_cles_depuis_graine(graine_fixe(1)), message);
  EXPECT_EQ(a, b);
  EXPECT_TRUE(verifier_mldsa(publique, message, a));
  // The same key read back from its 2592 bytes verifies too.
  EXPECT_TRUE(verifier_mldsa(*lire_cle_mldsa(publique.octets()), message, a));
  // The empty context is the same thing as no context.
  EXPECT_EQ(*signer_mldsa(cle, message, std::span<const std::uint8_t>()), a);
  // The empty message signs and verifies.
  EXPECT_TRUE(verifier_mldsa(publique, {}, signer_mldsa(cle, {})));
}

TEST_F(Mldsa, RefusDesMessagesEtSignaturesAlteres) {
  const auto signature = signer_mldsa(cle, message);
  auto autre_message = message;
  autre_message.back() ^= 1;
  EXPECT_FALSE(verifier_mldsa(publique, autre_message, signature));
  // One flipped bit in the challenge, in z, in the hints.
  for (std::size_t position : {std::size_t{0}, std::size_t{64 + 1000}, mldsa_taille_signature - 1}) {
    auto alteree = signature;
    alteree[position] ^= 0x01;
    EXPECT_FALSE(verifier_mldsa(publique, message, alteree)) << position;
  }
  // Another key.
  const auto autre = mldsa_cles_depuis_graine(graine_fixe(2)).cle_verification();
  EXPECT_FALSE(verifier_mldsa(autre, message, signature));
}

TEST_F(Mldsa, ContexteSepareEtLimite) {
  const std::vector<std::uint8_t> contexte_max(255, 0x61);
  const std::vector<std::uint8_t> contexte_trop_long(256, 0x61);
  const auto avec = signer_mldsa(cle, message, contexte_max);
  ASSERT_TRUE(avec.has_value());
  EXPECT_TRUE(verifier_mldsa(publique, message, *avec, contexte_max));
  EXPECT_FALSE(verifier_mldsa(publique, message, *avec));
  EXPECT_FALSE(verifier_mldsa(publique, message, signer_mldsa(cle, message), contexte_max));
  EXPECT_FALSE(signer_mldsa(cle, message, contexte_trop_long).has_value());
  EXPECT_FALSE(verifier_mldsa(publique, message, *avec, contexte_trop_long));
}

TEST_F(Mldsa, TaillesRefusees) {
  const auto signature = signer_mldsa(cle, message);
  for (std::size_t taille : {std::size_t{0}, mldsa_taille_signature - 1, mldsa_taille_signature + 1}) {
    std::vector<std::uint8_t> s(taille, 0);
    std::copy_n(signature.begin(), std::min(taille, signature.size()), s.begin());
    EXPECT_FALSE(verifier_mldsa(publique, message, s)) << taille;
  }
  for (std::size_t taille : {std::size_t{2591}, std::size_t{2593}}) {
    EXPECT_FALSE(lire_cle_mldsa(std::vector<std::uint8_t>(taille)).has_value()) << taille;
  }
  for (std::size_t taille : {std::size_t{0}, std::size_t{31}, std::size_t{33}}) {
    EXPECT_FALSE(mldsa_cles_depuis_graine_octets(std::vector<std::uint8_t>(taille)).has_value());
  }
}

TEST(MldsaTirage, UneGraineDeTrenteDeuxOctetsParCle) {
  std::vector<std::size_t> demandes;
  const TirageAleatoire tirage = [&](std::span<std::uint8_t> sortie) {
    demandes.push_back(sortie.size());
    for (std::size_t i = 0; i < sortie.size(); ++i) sortie[i] = static_cast<std::uint8_t>(3 * i + 5);
  };
  const auto generation = generer_cles_mldsa(tirage);
  EXPECT_EQ(demandes, std::vector<std::size_t>{32});
  EXPECT_EQ(generation.graine, graine_fixe(5));
  EXPECT_EQ(generation.cle.cle_verification().octets(),
            mldsa_cles_depuis_graine(graine_fixe(5)).cle_verification().octets());
  EXPECT_NE(generer_cles_mldsa(tirage_systeme()).graine, generer_cles_mldsa(tirage_systeme()).graine);
}

}  // namespace
}  // namespace orvath::protocole::pq
