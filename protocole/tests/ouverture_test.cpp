// Session establishment from published pre-keys, and the prologue's form.
#include <gtest/gtest.h>

#include "protocole/horloge_murale.hpp"
#include "protocole/ouverture.hpp"
#include "protocole/tests/appareil_d_essai.hpp"
#include "protocole/tests/source_fixe.hpp"

namespace orvath::protocole {
namespace {

using essais::AppareilDEssai;

OuvertureSession prologue(bool unique) {
  OuvertureSession o;
  o.ephemere.assign(32, 1);
  o.ct1.assign(1568, 2);
  o.ct2.assign(1568, 3);
  if (unique) o.ct3.assign(1568, 4);
  o.id_pre_cle_signee = 7;
  o.id_pre_cle_unique = unique ? 5 : 0;
  o.signature_p256.assign(64, 5);
  o.signature_mldsa.assign(4627, 6);
  return o;
}

TEST(Ouverture, CodageDuPrologue) {
  for (bool unique : {false, true}) {
    const OuvertureSession o = prologue(unique);
    EXPECT_EQ(*decoder_ouverture(encoder_ouverture(o)), o);
  }
  struct Cas {
    const char* nom;
    OuvertureSession o;
    bool accepte;
  };
  OuvertureSession ct3_sans_id = prologue(true);
  ct3_sans_id.id_pre_cle_unique = 0;
  OuvertureSession id_sans_ct3 = prologue(false);
  id_sans_ct3.id_pre_cle_unique = 5;
  OuvertureSession mldsa_8193 = prologue(false);
  mldsa_8193.signature_mldsa.assign(8193, 1);
  OuvertureSession mldsa_8192 = prologue(false);
  mldsa_8192.signature_mldsa.assign(8192, 1);
  OuvertureSession p256_court = prologue(false);
  p256_court.signature_p256.pop_back();
  const Cas cas[] = {
      {"ct3 avec id 0", ct3_sans_id, false},   {"id 5 sans ct3", id_sans_ct3, false},
      {"ML-DSA de 8193", mldsa_8193, false},   {"ML-DSA de 8192", mldsa_8192, true},
      {"P-256 de 63", p256_court, false},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(decoder_ouverture(encoder_ouverture(c.o)).has_value(), c.accepte) << c.nom;
  }
  // Seven or nine fields.
  const Octets huit = encoder_ouverture(prologue(false));
  Octets neuf = huit;
  neuf.insert(neuf.end(), {0, 0, 0, 0});
  EXPECT_FALSE(decoder_ouverture(neuf));
  auto champs = decoder_canonique(huit, 8);
  std::vector<ChampCanonique> sept;
  for (std::size_t i = 0; i < 7; ++i) sept.push_back(ChampCanonique::octets((*champs)[i]));
  EXPECT_FALSE(decoder_ouverture(encoder_canonique(sept)));
}

class OuvertureSortante : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    a_ = new AppareilDEssai("ouvreur", 0);
    b_ = new AppareilDEssai("receveur", 1);
  }
  static void TearDownTestSuite() {
    delete a_;
    delete b_;
  }
  static AppareilDEssai* a_;
  static AppareilDEssai* b_;
};
AppareilDEssai* OuvertureSortante::a_ = nullptr;
AppareilDEssai* OuvertureSortante::b_ = nullptr;

TEST_F(OuvertureSortante, EtatNeufEtPrologue) {
  const std::int64_t ms = 1'700'000'000'123;
  for (bool unique : {false, true}) {
    const EtatCliquet etat = a_->ouvrir_vers(*b_, unique, ms);
    EXPECT_EQ(etat.id.size(), 16u);
    EXPECT_EQ(etat.remoteIdentity, b_->identite);
    EXPECT_EQ(etat.remoteDevice, b_->appareil);
    EXPECT_EQ(etat.lastUsed, secondes_depuis_2001(ms));
    EXPECT_DOUBLE_EQ(etat.lastUsed, 1700000000.123 - 978307200);
    EXPECT_EQ(etat.ownRatchet->size(), 32u);
    EXPECT_EQ(etat.ownKEM->size(), 64u);
    EXPECT_EQ(etat.sendChain->size(), 32u);
    EXPECT_FALSE(etat.receiveChain || etat.theirRatchet || etat.theirKEM);
    EXPECT_TRUE(etat.ownKEMCiphertext.empty());
    const auto o = decoder_ouverture(*etat.pendingInit);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->ct3.empty(), !unique);
    EXPECT_EQ(o->id_pre_cle_unique, unique ? 100u : 0u);
    EXPECT_EQ(o->id_pre_cle_signee, 7u);
  }
}

TEST_F(OuvertureSortante, OrdreDesTiragesEtMateriel) {
  // e, m1, m2, m3, then the 128 bytes of the first ratchet keys.
  Octets tirages;
  for (std::uint8_t i = 0; i < 8; ++i) tirages.insert(tirages.end(), 32, static_cast<std::uint8_t>(i + 1));
  essais::SourceFixe source(tirages);
  SourceAleatoireRemplacee remplacee(source);
  const EtatCliquet etat = a_->ouvrir_vers(*b_, false, 0);
  EXPECT_EQ(source.restants(), 0u);
  EXPECT_EQ(*etat.ownKEM, secret_depuis(Octets{[] {
              Octets o(32, 5);
              o.insert(o.end(), 32, 6);
              return o;
            }()}));
  EXPECT_EQ(*etat.ownRatchet, OctetsSecrets(32, 7));
  const Cle32 e = *Cle32::depuis(Octets(32, 1));
  const CleX25519 E = x25519_cle_publique(e);
  const auto o = decoder_ouverture(*etat.pendingInit);
  EXPECT_TRUE(std::equal(E.begin(), E.end(), o->ephemere.begin(), o->ephemere.end()));
}

TEST_F(OuvertureSortante, DeuxEphemeresDeuxIdentifiants) {
  const EtatCliquet x = a_->ouvrir_vers(*b_, false, 0);
  const EtatCliquet y = a_->ouvrir_vers(*b_, false, 0);
  EXPECT_NE(x.id, y.id);
}

TEST_F(OuvertureSortante, ClesPublieesRefusees) {
  struct Cas {
    const char* nom;
    ClesDistantes distantes;
    PreCleSignee signee;
    std::size_t tirages_attendus;
  };
  ClesDistantes court = b_->cles_distantes();
  court.accord.pop_back();
  PreCleSignee autre_appareil = b_->publiee;
  {
    // Signed for another device identifier: the statement differs.
    AppareilDEssai c("receveur-autre", 0);
    autre_appareil = c.publiee;
  }
  PreCleSignee pre_cle_courte = b_->publiee;
  pre_cle_courte.publique.pop_back();
  const Cas cas[] = {
      {"accord de 1599 octets", court, b_->publiee, 0},
      {"pré-clé d'un autre appareil", b_->cles_distantes(), autre_appareil, 0},
      // The signature check fails first: the statement covers the key.
      {"pré-clé de 1599 octets", b_->cles_distantes(), pre_cle_courte, 0},
  };
  for (const Cas& c : cas) {
    essais::SourceFixe source(Octets(256, 1));
    SourceAleatoireRemplacee remplacee(source);
    auto etat = ouvrir_session_sortante(a_->locale(), b_->identite, c.distantes, c.signee,
                                        std::nullopt, 0);
    EXPECT_FALSE(etat.has_value()) << c.nom;
    EXPECT_EQ(256 - source.restants(), c.tirages_attendus) << c.nom;
  }
  // A signer's failure is carried.
  IdentiteLocale locale = a_->locale();
  locale.signer_en_deux = [](VueOctets) -> std::expected<std::pair<Octets, Octets>, std::string> {
    return std::unexpected(std::string("clé indisponible"));
  };
  auto etat = ouvrir_session_sortante(locale, b_->identite, b_->cles_distantes(), b_->publiee,
                                      std::nullopt, 0);
  ASSERT_FALSE(etat);
  EXPECT_EQ(etat.error().erreur_du_signataire, "clé indisponible");
}

TEST(Ouverture, TranscriptionEtCles) {
  const OuvertureSession o = prologue(false);
  const Octets a(32, 1), b(16, 2), c(1600, 3), d(32, 4), e(16, 5), f(1600, 6), s(1600, 7);
  const Octets t = transcription_ouverture({a, b, c}, {d, e, f}, s, {}, o);
  auto champs = decoder_canonique(t, 15);
  ASSERT_TRUE(champs);
  EXPECT_TRUE((*champs)[8].empty());
  EXPECT_EQ(*lire_entier_canonique((*champs)[10]), 0u);
  // The signature parts do not enter the transcript.
  OuvertureSession autre = o;
  autre.signature_p256.assign(64, 0xFF);
  EXPECT_EQ(transcription_ouverture({a, b, c}, {d, e, f}, s, {}, autre), t);
  EXPECT_NE(cle_session(Octets(160, 1), t), cle_session(Octets(224, 1), t));
}

}  // namespace
}  // namespace orvath::protocole
