// ML-DSA-87 against the Wycheproof known-answer files: keys from seeds,
// deterministic and randomised signing (from the message with or without a
// context, and from an external mu), and verification of valid and
// malformed signatures. Every case runs; invalid ones must be refused.
#include <gtest/gtest.h>

#include <iostream>

#include "protocole/pq/mldsa.hpp"
#include "protocole/pq/tests/par_voie.hpp"
#include "protocole/pq/tests/vecteurs_pq.hpp"
#include "tests/soutien/chemins.hpp"
#include "tests/soutien/absent.hpp"

namespace orvath::protocole::pq {
namespace {

using MldsaVecteurs = tests::ParVoie;

using tests::lire_vecteurs;
using tests::octets_de;
using tests::texte_de;
using tests::vers_hex;

template <typename F>
void pour_chaque_groupe(const donnees::ValeurRequete& fichier, F&& f) {
  const auto* groupes = fichier.trouver("testGroups");
  ASSERT_NE(groupes, nullptr);
  for (const auto& groupe : groupes->elements()) {
    f(groupe, groupe.trouver("tests")->elements());
  }
}

std::string trace(const donnees::ValeurRequete& cas) {
  return "tcId " + std::to_string(*cas.trouver("tcId")->comme_u64()) + " " +
         texte_de(cas, "comment");
}

TEST_P(MldsaVecteurs, SignatureDepuisGraine) {
  const auto fichier = lire_vecteurs("mldsa_87_sign_seed_test.json");
  if (!fichier) {
    ORVATH_ABSENT() << "vecteurs absents (" << orvath::essais::vecteurs() << ")";
  }
  int valides = 0;
  int refuses = 0;
  int depuis_mu = 0;
  pour_chaque_groupe(*fichier, [&](const donnees::ValeurRequete& groupe, const donnees::ValeurRequete::Tableau& cas_du_groupe) {
    const auto cle = mldsa_cles_depuis_graine_octets(octets_de(groupe, "privateSeed"));
    if (cle) {
      EXPECT_EQ(vers_hex(cle->cle_verification().octets()), texte_de(groupe, "publicKey"));
    }
    for (const auto& cas : cas_du_groupe) {
      SCOPED_TRACE(trace(cas));
      const bool valide = texte_de(cas, "result") == "valid";
      if (!cle) {
        EXPECT_FALSE(valide) << cle.error().message;
        ++refuses;
        continue;
      }
      const auto message = octets_de(cas, "msg");
      const auto contexte = octets_de(cas, "ctx");
      const bool a_message = cas.trouver("msg") != nullptr;
      const bool aleatoire = cas.trouver("rnd") != nullptr;
      if (a_message && !aleatoire) {
        const auto signature = signer_mldsa(*cle, message, contexte);
        if (!valide) {
          EXPECT_FALSE(signature.has_value());
          ++refuses;
          continue;
        }
        ASSERT_TRUE(signature.has_value()) << signature.error().message;
        EXPECT_EQ(vers_hex(*signature), texte_de(cas, "sig"));
        EXPECT_TRUE(verifier_mldsa(cle->cle_verification(), message, *signature, contexte));
      } else {
        // External mu, or randomised signing: the internal interface.
        ASSERT_TRUE(valide);
        const auto mu = octets_de(cas, "mu");
        auto rnd = octets_de(cas, "rnd");
        rnd.resize(32);
        ASSERT_EQ(mu.size(), 64u);
        const auto signature =
            signer_mldsa_depuis_mu(*cle, std::span(mu).first<64>(), std::span(rnd).first<32>());
        EXPECT_EQ(vers_hex(signature), texte_de(cas, "sig"));
        if (a_message) {
          EXPECT_TRUE(verifier_mldsa(cle->cle_verification(), message, signature, contexte));
        }
        ++depuis_mu;
      }
      ++valides;
    }
  });
  std::cout << "signature : " << valides << " cas valides (dont " << depuis_mu
            << " par l'interface interne), " << refuses << " refusés, 0 ignoré\n";
  EXPECT_EQ(valides + refuses, 96);
}

TEST_P(MldsaVecteurs, Verification) {
  const auto fichier = lire_vecteurs("mldsa_87_verify_test.json");
  if (!fichier) {
    ORVATH_ABSENT() << "vecteurs absents (" << orvath::essais::vecteurs() << ")";
  }
  int valides = 0;
  int refuses = 0;
  pour_chaque_groupe(*fichier, [&](const donnees::ValeurRequete& groupe, const donnees::ValeurRequete::Tableau& cas_du_groupe) {
    const auto cle = lire_cle_mldsa(octets_de(groupe, "publicKey"));
    for (const auto& cas : cas_du_groupe) {
      SCOPED_TRACE(trace(cas));
      const bool valide = texte_de(cas, "result") == "valid";
      const bool accepte =
          cle && verifier_mldsa(*cle, octets_de(cas, "msg"), octets_de(cas, "sig"), octets_de(cas, "ctx"));
      EXPECT_EQ(accepte, valide);
      ++(valide ? valides : refuses);
    }
  });
  std::cout << "vérification : " << valides << " cas valides, " << refuses << " refusés, 0 ignoré\n";
  EXPECT_EQ(valides + refuses, 241);
}

ORVATH_PQ_SUR_CHAQUE_VOIE(MldsaVecteurs);

}  // namespace
}  // namespace orvath::protocole::pq
