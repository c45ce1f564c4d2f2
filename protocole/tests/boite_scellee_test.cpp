// Sealed boxes: their size, freshness, and that only the right pair with the
// same associated data opens an unaltered box.
#include <gtest/gtest.h>

#include "protocole/aleatoire.hpp"
#include "protocole/boite_scellee.hpp"

namespace orvath::protocole {
namespace {

class BoiteScellee : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    paire_ = new PaireKemHybride(*paire_kem_depuis_graine(generer_cles_kem_hybride()));
    autre_ = new PaireKemHybride(*paire_kem_depuis_graine(generer_cles_kem_hybride()));
  }
  static void TearDownTestSuite() {
    delete paire_;
    delete autre_;
  }
  static PaireKemHybride* paire_;
  static PaireKemHybride* autre_;
};

PaireKemHybride* BoiteScellee::paire_ = nullptr;
PaireKemHybride* BoiteScellee::autre_ = nullptr;

TEST_F(BoiteScellee, TailleEtAllerRetour) {
  const Octets da = {'c', 'l', 'e'};
  for (std::size_t taille : {std::size_t{0}, std::size_t{32}, std::size_t{1000}}) {
    Octets contenu(taille);
    tirer_octets(contenu);
    const auto boite = nouvelle_boite(contenu, paire_->publique(), da);
    ASSERT_TRUE(boite.has_value()) << taille;
    EXPECT_EQ(boite->size(), taille + surcout_boite);
    EXPECT_EQ(ouvrir_boite(*paire_, *boite, da), contenu) << taille;
  }
}

TEST_F(BoiteScellee, DeuxBoitesDuMemeContenuDifferent) {
  const Octets contenu(32, 0x5A);
  const auto a = nouvelle_boite(contenu, paire_->publique(), {});
  const auto b = nouvelle_boite(contenu, paire_->publique(), {});
  ASSERT_TRUE(a && b);
  // Fresh ephemeral key, ML-KEM randomness and nonce each time.
  EXPECT_FALSE(std::equal(a->begin(), a->begin() + 32, b->begin()));
  EXPECT_FALSE(std::equal(a->begin() + 32, a->begin() + 1600, b->begin() + 32));
  EXPECT_FALSE(std::equal(a->begin() + 1600, a->begin() + 1612, b->begin() + 1600));
}

TEST_F(BoiteScellee, CleDuDestinataireInutilisable) {
  const VueOctets cle = paire_->publique();
  Octets x25519_nulle(cle.begin(), cle.end());
  std::fill_n(x25519_nulle.begin(), 32, 0);
  EXPECT_FALSE(nouvelle_boite({}, cle.first(1599), {}).has_value());
  EXPECT_FALSE(nouvelle_boite({}, x25519_nulle, {}).has_value());
}

TEST_F(BoiteScellee, SeulLeBonDestinataireOuvreUneBoiteIntacte) {
  const Octets contenu(32, 0x11);
  const Octets da = {1, 2, 3, 4};
  const auto boite = nouvelle_boite(contenu, paire_->publique(), da);
  ASSERT_TRUE(boite.has_value());
  ASSERT_EQ(ouvrir_boite(*paire_, *boite, da), contenu);

  EXPECT_FALSE(ouvrir_boite(*autre_, *boite, da).has_value()) << "autre destinataire";
  EXPECT_FALSE(ouvrir_boite(*paire_, *boite, {}).has_value()) << "sans données associées";
  EXPECT_FALSE(ouvrir_boite(*paire_, *boite, Octets{1, 2, 3, 5}).has_value())
      << "autres données associées";
  EXPECT_FALSE(ouvrir_boite(*paire_, VueOctets(*boite).first(surcout_boite - 1), da).has_value())
      << "boîte tronquée";
  // Any byte of the box: the ephemeral key, the ML-KEM ciphertext, the
  // nonce, the ciphertext and the tag.
  for (std::size_t position : {std::size_t{0}, std::size_t{31}, std::size_t{32}, std::size_t{900},
                               std::size_t{1599}, std::size_t{1600}, std::size_t{1611},
                               std::size_t{1612}, boite->size() - 1}) {
    Octets alteree = *boite;
    alteree[position] ^= 0x80;
    EXPECT_FALSE(ouvrir_boite(*paire_, alteree, da).has_value()) << "octet " << position;
  }
}

}  // namespace
}  // namespace orvath::protocole
