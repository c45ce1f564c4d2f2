// ML-KEM-1024 against the Wycheproof known-answer files: key generation
// from seeds, encapsulation with the modulus check, decapsulation with
// implicit rejection. Every case runs; invalid ones must be refused.
#include <gtest/gtest.h>

#include <iostream>

#include "protocole/pq/mlkem.hpp"
#include "protocole/pq/tests/par_voie.hpp"
#include "protocole/pq/tests/vecteurs_pq.hpp"
#include "tests/soutien/chemins.hpp"
#include "tests/soutien/absent.hpp"

namespace orvath::protocole::pq {
namespace {

using MlkemVecteurs = tests::ParVoie;

using tests::a_drapeau;
using tests::lire_vecteurs;
using tests::octets_de;
using tests::texte_de;
using tests::vers_hex;

template <typename F>
void pour_chaque_cas(const donnees::ValeurRequete& fichier, F&& f) {
  const auto* groupes = fichier.trouver("testGroups");
  ASSERT_NE(groupes, nullptr);
  for (const auto& groupe : groupes->elements()) {
    for (const auto& cas : groupe.trouver("tests")->elements()) {
      SCOPED_TRACE("tcId " + std::to_string(*cas.trouver("tcId")->comme_u64()) + " " +
                   texte_de(cas, "comment"));
      f(groupe, cas);
    }
  }
}

TEST_P(MlkemVecteurs, GenerationDepuisGraine) {
  const auto fichier = lire_vecteurs("mlkem_1024_keygen_seed_test.json");
  if (!fichier) {
    ORVATH_ABSENT() << "vecteurs absents (" << orvath::essais::vecteurs() << ")";
  }
  int cas_lus = 0;
  pour_chaque_cas(*fichier, [&](const donnees::ValeurRequete&, const donnees::ValeurRequete& cas) {
    ++cas_lus;
    ASSERT_EQ(texte_de(cas, "result"), "valid");
    const auto cle = kem_cles_depuis_graine(octets_de(cas, "seed"));
    ASSERT_TRUE(cle.has_value());
    EXPECT_EQ(vers_hex(cle->cle_encapsulation().octets()), texte_de(cas, "ek"));
    EXPECT_EQ(vers_hex(kem_encoder_polynomes(cle->cle_encapsulation())), texte_de(cas, "ek"));
    EXPECT_EQ(vers_hex(encoder_cle_decapsulation_mlkem(*cle)), texte_de(cas, "dk"));
  });
  EXPECT_EQ(cas_lus, 100);
}

TEST_P(MlkemVecteurs, EncapsulationEtControleDuModule) {
  const auto fichier = lire_vecteurs("mlkem_1024_encaps_test.json");
  if (!fichier) {
    ORVATH_ABSENT() << "vecteurs absents (" << orvath::essais::vecteurs() << ")";
  }
  int valides = 0;
  int refuses = 0;
  pour_chaque_cas(*fichier, [&](const donnees::ValeurRequete&, const donnees::ValeurRequete& cas) {
    const auto m = octets_de(cas, "m");
    ASSERT_EQ(m.size(), 32u);
    const auto resultat = encapsuler_mlkem(octets_de(cas, "ek"), std::span(m).first<32>());
    if (texte_de(cas, "result") == "valid") {
      ++valides;
      ASSERT_TRUE(resultat.has_value()) << resultat.error().message;
      EXPECT_EQ(vers_hex(resultat->chiffre), texte_de(cas, "c"));
      EXPECT_EQ(vers_hex(resultat->secret), texte_de(cas, "K"));
    } else {
      ++refuses;
      EXPECT_FALSE(resultat.has_value());
    }
  });
  std::cout << "encapsulation : " << valides << " cas valides, " << refuses << " refusés\n";
  EXPECT_EQ(valides + refuses, 269);
}

TEST_P(MlkemVecteurs, DecapsulationEtRejetImplicite) {
  const auto fichier = lire_vecteurs("mlkem_1024_test.json");
  if (!fichier) {
    ORVATH_ABSENT() << "vecteurs absents (" << orvath::essais::vecteurs() << ")";
  }
  int valides = 0;
  int refuses = 0;
  pour_chaque_cas(*fichier, [&](const donnees::ValeurRequete&, const donnees::ValeurRequete& cas) {
    const bool valide = texte_de(cas, "result") == "valid";
    const auto cle = kem_cles_depuis_graine(octets_de(cas, "seed"));
    if (!cle) {
      EXPECT_FALSE(valide) << cle.error().message;
      ++refuses;
      return;
    }
    if (!texte_de(cas, "ek").empty()) {
      EXPECT_EQ(vers_hex(cle->cle_encapsulation().octets()), texte_de(cas, "ek"));
    }
    const auto secret = decapsuler_mlkem(*cle, octets_de(cas, "c"));
    if (!secret) {
      EXPECT_FALSE(valide) << secret.error().message;
      ++refuses;
      return;
    }
    EXPECT_TRUE(valide);
    ++valides;
    EXPECT_EQ(vers_hex(*secret), texte_de(cas, "K"));
  });
  std::cout << "décapsulation : " << valides << " cas valides, " << refuses << " refusés\n";
  EXPECT_EQ(valides + refuses, 193);
}

ORVATH_PQ_SUR_CHAQUE_VOIE(MlkemVecteurs);

}  // namespace
}  // namespace orvath::protocole::pq
