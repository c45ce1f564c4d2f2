// Hybrid signatures and hybrid agreement against an independent
// implementation (tests/hybride/pair.mjs over @noble/curves,
// @noble/hashes and @noble/post-quantum), on random seeds, keys and
// messages: one node process per batch.
#include <gtest/gtest.h>

#include <charconv>
#include <sstream>
#include <string>
#include <vector>

#include "protocole/accord_hybride.hpp"
#include "protocole/aleatoire.hpp"
#include "protocole/signature.hpp"
#include "protocole/tests/vecteurs_test_commun.hpp"
#include "tests/soutien/absent.hpp"

namespace orvath::protocole {
namespace {

using vecteurs_fournisseur::executer_node;
using vecteurs_fournisseur::lignes;
using vecteurs_fournisseur::mots;
using vecteurs_fournisseur::pairs_node_presents;

constexpr std::string_view script_pair = "tests/hybride/pair.mjs";

std::string h(VueOctets octets) { return octets.empty() ? "-" : en_hexa(octets); }

// A draw of 0 to `max` from the thread's source.
std::size_t au_hasard(std::size_t max) {
  std::uint8_t o[2];
  tirer_octets(o);
  return ((std::size_t{o[0]} << 8) | o[1]) % (max + 1);
}

Octets octets_au_hasard(std::size_t n) {
  Octets o(n);
  tirer_octets(o);
  return o;
}

std::optional<std::vector<std::string>> demander(const std::string& requetes,
                                                 std::size_t attendues) {
  const auto sortie = executer_node(script_pair, requetes);
  EXPECT_TRUE(sortie.has_value()) << "le pair node a échoué";
  if (!sortie) return std::nullopt;
  auto reponses = lignes(*sortie);
  EXPECT_EQ(reponses.size(), attendues);
  if (reponses.size() != attendues) return std::nullopt;
  return reponses;
}

TEST(HybrideContrePair, PairesEtSignaturesDepuisDesGrainesAuHasard) {
  if (!pairs_node_presents()) ORVATH_ABSENT() << "pairs npm absents (ORVATH_PAIRS/node_modules)";
  constexpr LibellesDePaire libelles[] = {libelles_identite, libelles_communaute,
                                          libelles_invitation};
  struct Cas {
    Octets graine;
    LibellesDePaire libelles;
    Octets message;
  };
  std::vector<Cas> cas;
  std::string requetes;
  for (int i = 0; i < 150; ++i) {
    const LibellesDePaire& l = libelles[i % 3];
    Cas c{octets_au_hasard(i % 3 == 2 ? 32 : 64), l, octets_au_hasard(au_hasard(300))};
    requetes += "paire " + h(c.graine) + " " + h(octets_du_texte(l.p256)) + " " +
                h(octets_du_texte(l.mldsa)) + " " + h(c.message) + "\n";
    cas.push_back(std::move(c));
  }
  const auto reponses = demander(requetes, cas.size());
  ASSERT_TRUE(reponses.has_value());

  // Our signatures, some altered in one bit of either half, go back to the
  // peer's verifier; both sides must agree on each.
  std::string verifications;
  std::vector<bool> attendus;
  for (std::size_t i = 0; i < cas.size(); ++i) {
    const auto m = mots((*reponses)[i]);
    ASSERT_EQ(m.size(), 3u);
    const PaireDeSignature paire = paire_depuis_graine(cas[i].graine, cas[i].libelles);
    EXPECT_EQ(std::to_string(paire.compteur()), m[0]) << "graine " << en_hexa(cas[i].graine);
    EXPECT_EQ(en_hexa(paire.publique()), m[1]) << "graine " << en_hexa(cas[i].graine);
    SignatureHybride signature = signer_hybride(paire, cas[i].message);
    EXPECT_EQ(en_hexa(signature), m[2]) << "graine " << en_hexa(cas[i].graine);
    if (i % 2 == 1) {
      const std::size_t bit = au_hasard(signature.size() * 8 - 1);
      signature[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
    }
    const bool valide = verifier_signature(paire.publique(), cas[i].message, signature);
    EXPECT_EQ(valide, i % 2 == 0) << i;
    attendus.push_back(valide);
    verifications += "verifie " + h(paire.publique()) + " " + h(cas[i].message) + " " +
                     h(signature) + "\n";
  }
  const auto verdicts = demander(verifications, attendus.size());
  ASSERT_TRUE(verdicts.has_value());
  for (std::size_t i = 0; i < attendus.size(); ++i) {
    EXPECT_EQ((*verdicts)[i], attendus[i] ? "1" : "0") << i;
  }
}

TEST(HybrideContrePair, SignaturesP256DeterministesSansNormalisation) {
  if (!pairs_node_presents()) ORVATH_ABSENT() << "pairs npm absents (ORVATH_PAIRS/node_modules)";
  struct Cas {
    Cle32 scalaire;
    Octets message;
  };
  std::vector<Cas> cas;
  std::string requetes;
  while (cas.size() < 2000) {
    Cle32 k = tirer_cle();
    if (!p256_scalaire_valide(k)) continue;
    Cas c{k, octets_au_hasard(au_hasard(200))};
    requetes += "p256 " + h(c.scalaire) + " " + h(c.message) + "\n";
    cas.push_back(std::move(c));
  }
  const auto reponses = demander(requetes, cas.size());
  ASSERT_TRUE(reponses.has_value());
  std::size_t s_hauts = 0;
  for (std::size_t i = 0; i < cas.size(); ++i) {
    const auto signature = p256_signer(cas[i].scalaire, cas[i].message);
    ASSERT_TRUE(signature.has_value());
    EXPECT_EQ(en_hexa(*signature), (*reponses)[i]) << "scalaire " << en_hexa(cas[i].scalaire);
    // s above n/2 must occur (no low-S normalisation): the top byte of s at
    // 0x80 or more is a sufficient sign.
    if ((*signature)[32] >= 0x80) ++s_hauts;
  }
  EXPECT_GT(s_hauts, 0u);
}

TEST(HybrideContrePair, AccordsHybridesAuHasard) {
  if (!pairs_node_presents()) ORVATH_ABSENT() << "pairs npm absents (ORVATH_PAIRS/node_modules)";
  struct Cas {
    Octets graine;
    Cle32 ephemere;
    Cle32 alea;
    std::string libelle;
  };
  std::vector<Cas> cas;
  std::string requetes;
  for (int i = 0; i < 100; ++i) {
    Cas c{octets_au_hasard(96), tirer_cle(), tirer_cle(),
          i % 2 == 0 ? "zerval1-scelle" : "libellé-" + std::to_string(i)};
    requetes += "accord " + h(c.graine) + " " + h(c.ephemere) + " " + h(c.alea) + " " +
                h(octets_du_texte(c.libelle)) + "\n";
    cas.push_back(std::move(c));
  }
  const auto reponses = demander(requetes, cas.size());
  ASSERT_TRUE(reponses.has_value());
  for (std::size_t i = 0; i < cas.size(); ++i) {
    const auto m = mots((*reponses)[i]);
    ASSERT_EQ(m.size(), 4u);
    const auto paire = paire_kem_depuis_graine(cas[i].graine);
    ASSERT_TRUE(paire.has_value());
    EXPECT_EQ(en_hexa(paire->publique()), m[0]) << "graine " << en_hexa(cas[i].graine);
    const auto scelle =
        sceller_kem_hybride(paire->publique(), cas[i].ephemere, cas[i].alea.vue(), cas[i].libelle);
    ASSERT_TRUE(scelle.has_value());
    EXPECT_EQ(en_hexa(scelle->ephemere), m[1]) << i;
    EXPECT_EQ(en_hexa(scelle->chiffre), m[2]) << i;
    EXPECT_EQ(en_hexa(scelle->secret), m[3]) << i;
    const auto ouvert = ouvrir_pour_accord(*paire, scelle->ephemere, scelle->chiffre, cas[i].libelle);
    ASSERT_TRUE(ouvert.has_value());
    EXPECT_EQ(en_hexa(*ouvert), m[3]) << i;
  }
}

}  // namespace
}  // namespace orvath::protocole
