// ML-KEM-1024 behaviour: round trip, implicit rejection yielding exactly
// J(z || c), the encapsulation-key modulus check, the decapsulation-key
// checks, size refusals and the order of random draws.
#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "protocole/pq/mlkem.hpp"

namespace orvath::protocole::pq {
namespace {

std::array<std::uint8_t, 64> graine_fixe(std::uint8_t base) {
  std::array<std::uint8_t, 64> g;
  for (std::size_t i = 0; i < g.size(); ++i) g[i] = static_cast<std::uint8_t>(base + i);
  return g;
}

// SHAKE256(z || c, 32) computed by OpenSSL, independently of our Keccak.
SecretMlkem j_openssl(std::span<const std::uint8_t> z, std::span<const std::uint8_t> c) {
  SecretMlkem sortie;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_DigestInit_ex(ctx, EVP_shake256(), nullptr);
  EVP_DigestUpdate(ctx, z.data(), z.size());
  EVP_DigestUpdate(ctx, c.data(), c.size());
  EVP_DigestFinalXOF(ctx, sortie.data(), sortie.size());
  EVP_MD_CTX_free(ctx);
  return sortie;
}

TEST(Mlkem, AllerRetourEtRejetImplicite) {
  const auto graine = graine_fixe(1);
  const auto cle = *kem_cles_depuis_graine(graine);
  const std::array<std::uint8_t, 32> m{7};
  const auto resultat = encapsuler_mlkem(cle.cle_encapsulation(), m);
  EXPECT_EQ(*decapsuler_mlkem(cle, resultat.chiffre), resultat.secret);

  // Deterministic in (ek, m).
  EXPECT_EQ(encapsuler_mlkem(cle.cle_encapsulation(), m).chiffre, resultat.chiffre);

  // A tampered ciphertext, first byte or last: the secret is J(z || c'),
  // with no error.
  for (std::size_t position : {std::size_t{0}, mlkem_taille_chiffre - 1}) {
    auto altere = resultat.chiffre;
    altere[position] ^= 0x01;
    const auto secret = decapsuler_mlkem(cle, altere);
    ASSERT_TRUE(secret.has_value());
    EXPECT_EQ(*secret, j_openssl(std::span(graine).subspan(32), altere)) << position;
  }
  // Another key pair's decapsulation also rejects implicitly.
  const auto graine_autre = graine_fixe(2);
  const auto autre = *kem_cles_depuis_graine(graine_autre);
  EXPECT_EQ(*decapsuler_mlkem(autre, resultat.chiffre),
            j_openssl(std::span(graine_autre).subspan(32), resultat.chiffre));
}

TEST(Mlkem, ControleDuModuleDeLaCleDEncapsulation) {
  const auto cle = *kem_cles_depuis_graine(graine_fixe(3));
  const auto ek = cle.cle_encapsulation().octets();
  const std::array<std::uint8_t, 32> m{};
  ASSERT_TRUE(encapsuler_mlkem(ek, m).has_value());
  // One 12-bit coefficient set to q or to 4095, in the first and in the last
  // polynomial: refused. q - 1 is accepted.
  struct Cas {
    std::size_t coefficient;
    std::uint16_t valeur;
    bool accepte;
  };
  for (const Cas c : {Cas{0, 3329, false}, Cas{0, 4095, false}, Cas{1023, 3329, false},
                      Cas{1023, 4095, false}, Cas{1, 3328, true}}) {
    auto altere = ek;
    const std::size_t octet = c.coefficient / 2 * 3;
    if (c.coefficient % 2 == 0) {
      altere[octet] = static_cast<std::uint8_t>(c.valeur);
      altere[octet + 1] = static_cast<std::uint8_t>((altere[octet + 1] & 0xF0) | (c.valeur >> 8));
    } else {
      altere[octet + 1] = static_cast<std::uint8_t>((altere[octet + 1] & 0x0F) | ((c.valeur & 0x0F) << 4));
      altere[octet + 2] = static_cast<std::uint8_t>(c.valeur >> 4);
    }
    EXPECT_EQ(lire_cle_encapsulation_mlkem(altere).has_value(), c.accepte) << c.valeur;
    EXPECT_EQ(encapsuler_mlkem(altere, m).has_value(), c.accepte) << c.valeur;
  }
}

TEST(Mlkem, TaillesRefusees) {
  const auto cle = *kem_cles_depuis_graine(graine_fixe(4));
  const auto ek = cle.cle_encapsulation().octets();
  const std::array<std::uint8_t, 32> m{};
  for (std::size_t taille : {std::size_t{0}, std::size_t{1567}, std::size_t{1569}}) {
    std::vector<std::uint8_t> octets(taille, 0);
    std::copy_n(ek.begin(), std::min(taille, ek.size()), octets.begin());
    const auto refus = encapsuler_mlkem(octets, m);
    ASSERT_FALSE(refus.has_value());
    EXPECT_FALSE(refus.error().message.empty());
    EXPECT_FALSE(decapsuler_mlkem(cle, octets).has_value());
  }
  for (std::size_t taille : {std::size_t{63}, std::size_t{65}}) {
    EXPECT_FALSE(kem_cles_depuis_graine(std::vector<std::uint8_t>(taille)).has_value());
  }
  EXPECT_FALSE(lire_cle_decapsulation_mlkem(std::vector<std::uint8_t>(3167)).has_value());
}

TEST(Mlkem, CleDeDecapsulationEncodeeEtSonControle) {
  const auto cle = *kem_cles_depuis_graine(graine_fixe(5));
  const std::array<std::uint8_t, 32> m{9};
  const auto resultat = encapsuler_mlkem(cle.cle_encapsulation(), m);
  auto dk = encoder_cle_decapsulation_mlkem(cle);

  const auto relue = lire_cle_decapsulation_mlkem(dk);
  ASSERT_TRUE(relue.has_value());
  EXPECT_EQ(*decapsuler_mlkem(*relue, resultat.chiffre), resultat.secret);
  EXPECT_EQ(relue->cle_encapsulation().octets(), cle.cle_encapsulation().octets());

  // H(ek) stored at offset 3104 must match the embedded key: a change to
  // either side is refused.
  for (std::size_t position : {std::size_t{1536}, std::size_t{3104}}) {
    auto altere = dk;
    altere[position] ^= 0x80;
    EXPECT_FALSE(lire_cle_decapsulation_mlkem(altere).has_value()) << position;
  }
}

TEST(Mlkem, TiragesDansLOrdreDuStandard) {
  // Every draw comes from the given source: d then z for a key, m for an
  // encapsulation.
  std::vector<std::size_t> demandes;
  std::uint8_t suivant = 0;
  const TirageAleatoire tirage = [&](std::span<std::uint8_t> sortie) {
    demandes.push_back(sortie.size());
    for (auto& o : sortie) o = suivant++;
  };
  const auto generation = generer_cles_mlkem(tirage);
  EXPECT_EQ(demandes, (std::vector<std::size_t>{32, 32}));
  EXPECT_EQ(generation.graine, graine_fixe(0));
  EXPECT_EQ(generation.cle.cle_encapsulation().octets(),
            kem_cles_depuis_graine(generation.graine)->cle_encapsulation().octets());

  const auto resultat = encapsuler_mlkem(generation.cle.cle_encapsulation(), tirage);
  EXPECT_EQ(demandes.back(), 32u);
  std::array<std::uint8_t, 32> m;
  for (std::size_t i = 0; i < m.size(); ++i) m[i] = static_cast<std::uint8_t>(64 + i);
  EXPECT_EQ(resultat.chiffre, encapsuler_mlkem(generation.cle.cle_encapsulation(), m).chiffre);

  // The system source gives distinct seeds.
  EXPECT_NE(generer_cles_mlkem(tirage_systeme()).graine, generer_cles_mlkem(tirage_systeme()).graine);
}

TEST(Mlkem, LaCleDEncapsulationSurvitALaCleSecrete) {
  // The public key shares the block: it stays usable after the secret key
  // object is gone.
  std::optional<CleEncapsulationMlkem> publique;
  ResultatEncapsulationMlkem attendu;
  const std::array<std::uint8_t, 32> m{1, 2, 3};
  {
    const auto cle = *kem_cles_depuis_graine(graine_fixe(6));
    publique = cle.cle_encapsulation();
    attendu = encapsuler_mlkem(*publique, m);
  }
  EXPECT_EQ(encapsuler_mlkem(*publique, m).chiffre, attendu.chiffre);
}

}  // namespace
}  // namespace orvath::protocole::pq
