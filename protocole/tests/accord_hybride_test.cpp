// Hybrid key agreement: pairs rebuilt from their 96-byte seed, sealing and
// opening that agree on the 64-byte secret, and refusal of every unusable
// key, ciphertext or ephemeral value.
#include <gtest/gtest.h>

#include "protocole/accord_hybride.hpp"
#include "protocole/aleatoire.hpp"
#include "protocole/tests/source_fixe.hpp"

namespace orvath::protocole {
namespace {

class AccordHybride : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    graine_ = new GraineKemHybride(generer_cles_kem_hybride());
    paire_ = new PaireKemHybride(*paire_kem_depuis_graine(*graine_));
  }
  static void TearDownTestSuite() {
    delete paire_;
    delete graine_;
  }
  static GraineKemHybride* graine_;
  static PaireKemHybride* paire_;
};

GraineKemHybride* AccordHybride::graine_ = nullptr;
PaireKemHybride* AccordHybride::paire_ = nullptr;

TEST_F(AccordHybride, LesDeuxCotesObtiennentLeMemeSecret) {
  const Cle32 e = tirer_cle();
  const Cle32 m = tirer_cle();
  const auto scelle = sceller_kem_hybride(paire_->publique(), e, m.vue(), "zerval1-scelle");
  ASSERT_TRUE(scelle.has_value());
  const auto ouvert = ouvrir_pour_accord(*paire_, scelle->ephemere, scelle->chiffre,
                                         "zerval1-scelle");
  ASSERT_TRUE(ouvert.has_value());
  EXPECT_EQ(*ouvert, scelle->secret);

  // Deterministic in its inputs; the label changes the whole secret.
  const auto encore = sceller_kem_hybride(paire_->publique(), e, m.vue(), "zerval1-scelle");
  ASSERT_TRUE(encore.has_value());
  EXPECT_EQ(encore->ephemere, scelle->ephemere);
  EXPECT_EQ(encore->chiffre, scelle->chiffre);
  EXPECT_EQ(encore->secret, scelle->secret);
  const auto autre_libelle = sceller_kem_hybride(paire_->publique(), e, m.vue(), "zerval1-scellf");
  ASSERT_TRUE(autre_libelle.has_value());
  EXPECT_EQ(autre_libelle->chiffre, scelle->chiffre);
  EXPECT_FALSE(autre_libelle->secret == scelle->secret);
  const auto ouvert_autre = ouvrir_pour_accord(*paire_, scelle->ephemere, scelle->chiffre,
                                               "zerval1-scellf");
  ASSERT_TRUE(ouvert_autre.has_value());
  EXPECT_FALSE(*ouvert_autre == scelle->secret);
}

TEST_F(AccordHybride, UnChiffreAltereDonneUnAutreSecretSansErreur) {
  const Cle32 e = tirer_cle();
  const Cle32 m = tirer_cle();
  const auto scelle = sceller_kem_hybride(paire_->publique(), e, m.vue(), "zerval1-scelle");
  ASSERT_TRUE(scelle.has_value());
  for (std::size_t position : {std::size_t{0}, std::size_t{777}, std::size_t{1567}}) {
    pq::ChiffreMlkem altere = scelle->chiffre;
    altere[position] ^= 0x10;
    const auto ouvert = ouvrir_pour_accord(*paire_, scelle->ephemere, altere, "zerval1-scelle");
    ASSERT_TRUE(ouvert.has_value()) << position;
    EXPECT_FALSE(*ouvert == scelle->secret) << position;
  }
}

TEST_F(AccordHybride, RefusDuCoteQuiScelle) {
  const Cle32 e = tirer_cle();
  const Cle32 m = tirer_cle();
  const Octets bonne(paire_->publique().begin(), paire_->publique().end());
  const auto taille = [&](std::size_t n) {
    Octets o = bonne;
    o.resize(n, 0);
    return o;
  };
  Octets x25519_nulle = bonne;
  std::fill_n(x25519_nulle.begin(), 32, 0);
  // A 12-bit coefficient of the ML-KEM key at or above q = 3329 fails the
  // encapsulation-key check: coefficient 0 is byte 32 and the low nibble of
  // byte 33, little-endian.
  const auto coefficient = [&](unsigned valeur) {
    Octets o = bonne;
    o[32] = static_cast<std::uint8_t>(valeur & 0xFF);
    o[33] = static_cast<std::uint8_t>((o[33] & 0xF0) | (valeur >> 8));
    return o;
  };
  ASSERT_TRUE(sceller_kem_hybride(coefficient(3328), e, m.vue(), "l").has_value());
  const struct {
    const char* nom;
    Octets cle;
  } refus[] = {
      {"clé vide", Octets{}},
      {"clé de 1599 octets", taille(1599)},
      {"clé de 1601 octets", taille(1601)},
      {"clé X25519 nulle", x25519_nulle},
      {"coefficient 3329", coefficient(3329)},
      {"coefficient 4095", coefficient(4095)},
  };
  for (const auto& r : refus) {
    EXPECT_FALSE(sceller_kem_hybride(r.cle, e, m.vue(), "l").has_value()) << r.nom;
  }
}

TEST_F(AccordHybride, RefusDuCoteQuiOuvre) {
  const Cle32 e = tirer_cle();
  const Cle32 m = tirer_cle();
  const auto scelle = sceller_kem_hybride(paire_->publique(), e, m.vue(), "l");
  ASSERT_TRUE(scelle.has_value());
  const VueOctets ephemere(scelle->ephemere);
  const VueOctets chiffre(scelle->chiffre);
  const Octets nulle(32, 0);
  EXPECT_FALSE(ouvrir_pour_accord(*paire_, nulle, chiffre, "l").has_value());
  EXPECT_FALSE(ouvrir_pour_accord(*paire_, ephemere.first(31), chiffre, "l").has_value());
  EXPECT_FALSE(ouvrir_pour_accord(*paire_, ephemere, chiffre.first(1567), "l").has_value());
  EXPECT_FALSE(accord_x25519(*paire_, nulle).has_value());
  EXPECT_FALSE(accord_x25519(*paire_, ephemere.first(31)).has_value());
  EXPECT_TRUE(accord_x25519(*paire_, ephemere).has_value());
}

TEST_F(AccordHybride, GrainesEtPaires) {
  // Only 96 bytes make a pair.
  const VueOctets graine(*graine_);
  Octets longue(graine.begin(), graine.end());
  longue.push_back(0);
  EXPECT_FALSE(paire_kem_depuis_graine(graine.first(95)).has_value());
  EXPECT_FALSE(paire_kem_depuis_graine(longue).has_value());

  // A pair rebuilt from the stored seed publishes the same key.
  const auto reconstruite = paire_kem_depuis_graine(graine);
  ASSERT_TRUE(reconstruite.has_value());
  EXPECT_EQ(reconstruite->publique(), paire_->publique());

  // A fresh seed is exactly the 96 bytes drawn from the thread's source.
  Octets tirage(96);
  for (std::size_t i = 0; i < tirage.size(); ++i) tirage[i] = static_cast<std::uint8_t>(i * 7);
  essais::SourceFixe source(tirage);
  {
    SourceAleatoireRemplacee remplacee(source);
    const GraineKemHybride g = generer_cles_kem_hybride();
    EXPECT_TRUE(std::equal(tirage.begin(), tirage.end(), g.data()));
  }
  EXPECT_EQ(source.restants(), 0u);
  EXPECT_FALSE(generer_cles_kem_hybride() == generer_cles_kem_hybride());
}

}  // namespace
}  // namespace orvath::protocole
