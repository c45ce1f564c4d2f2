// X25519 and P-256 against an independent implementation (@noble/curves,
// run with node) on random keys, and deterministic ECDSA against RFC 6979.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "protocole/fournisseur.hpp"
#include "protocole/tests/vecteurs_test_commun.hpp"
#include "tests/soutien/absent.hpp"

namespace orvath::protocole {
namespace {

using vecteurs_fournisseur::executer_node;
using vecteurs_fournisseur::lignes;
using vecteurs_fournisseur::mots;
using vecteurs_fournisseur::hexa;
using vecteurs_fournisseur::pairs_node_presents;

constexpr std::string_view script_pair = "protocole/tests/courbes_pair.mjs";

Cle32 scalaire_p256_aleatoire() {
  for (;;) {
    Cle32 k = tirer_cle();
    if (p256_scalaire_valide(k)) return k;
  }
}

TEST(CourbesContrePair, X25519ClesPubliquesEtAccords) {
  if (!pairs_node_presents()) ORVATH_ABSENT() << "pairs npm absents (ORVATH_PAIRS/node_modules)";
  struct Cas {
    Cle32 secret;
    CleX25519 publique_autre;
  };
  std::vector<Cas> cas;
  std::string requetes;
  for (int i = 0; i < 16; ++i) {
    Cas c{tirer_cle(), x25519_cle_publique(tirer_cle())};
    requetes += "x25519 " + en_hexa(c.secret) + " " + en_hexa(c.publique_autre) + "\n";
    cas.push_back(c);
  }
  const auto sortie = executer_node(script_pair, requetes);
  ASSERT_TRUE(sortie.has_value()) << "le pair node a échoué";
  const auto reponses = lignes(*sortie);
  ASSERT_EQ(reponses.size(), cas.size());
  for (std::size_t i = 0; i < cas.size(); ++i) {
    const auto m = mots(reponses[i]);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(en_hexa(x25519_cle_publique(cas[i].secret)), m[0]) << i;
    const auto partage = x25519_accord(cas[i].secret, cas[i].publique_autre);
    ASSERT_TRUE(partage.has_value());
    EXPECT_EQ(en_hexa(*partage), m[1]) << i;
  }
}

TEST(CourbesContrePair, P256PointsAccordsEtSignaturesDeterministes) {
  if (!pairs_node_presents()) ORVATH_ABSENT() << "pairs npm absents (ORVATH_PAIRS/node_modules)";
  struct Cas {
    Cle32 scalaire;
    PointP256 point_autre;
    Octets message;
  };
  std::vector<Cas> cas;
  std::string requetes;
  for (int i = 0; i < 16; ++i) {
    Octets message(static_cast<std::size_t>(i * 13 + 1));
    tirer_octets(message);
    Cas c{scalaire_p256_aleatoire(), *p256_cle_publique(scalaire_p256_aleatoire()), message};
    requetes += "p256 " + en_hexa(c.scalaire) + " " + en_hexa(c.point_autre) + " " +
                en_hexa(c.message) + "\n";
    cas.push_back(std::move(c));
  }
  const auto sortie = executer_node(script_pair, requetes);
  ASSERT_TRUE(sortie.has_value()) << "le pair node a échoué";
  const auto reponses = lignes(*sortie);
  ASSERT_EQ(reponses.size(), cas.size());
  for (std::size_t i = 0; i < cas.size(); ++i) {
    const auto m = mots(reponses[i]);
    ASSERT_EQ(m.size(), 3u);
    const auto point = p256_cle_publique(cas[i].scalaire);
    ASSERT_TRUE(point.has_value());
    EXPECT_EQ(en_hexa(*point), m[0]) << i;
    EXPECT_EQ(en_hexa(*p256_accord(cas[i].scalaire, cas[i].point_autre)), m[1]) << i;
    const auto signature = p256_signer(cas[i].scalaire, cas[i].message);
    ASSERT_TRUE(signature.has_value());
    EXPECT_EQ(en_hexa(*signature), m[2]) << i;
    EXPECT_TRUE(p256_verifier(*point, cas[i].message, *signature)) << i;
  }
}

TEST(P256, SignatureDeterministeDeLaRfc6979) {
  // RFC 6979, A.2.5: P-256 with SHA-256.
  const Octets x = hexa("c9afa9d845ba75166b5c215767b1d6934e50c3db36e89b127b8a622b120f6721");
  const auto sign = [&](std::string_view m) { return en_hexa(*p256_signer(x, octets_du_texte(m))); };
  EXPECT_EQ(sign("sample"),
            "efd48b2aacb6a8fd1140dd9cd45e81d69d2c877b56aaf991c34d0ea84eaf3716"
            "f7cb1c942d657c41d436c7a1b6e29f65f3e900dbb9aff4064dc4ab2f843acda8");
  EXPECT_EQ(sign("test"),
            "f1abb023518351cd71d881567b1ea663ed3efcf6c5132b354f28d3b0b7d38367"
            "019f4113742a2b14bd25926b49c649155f267e60d3814b4c0cc84250e46f0083");
  EXPECT_EQ(en_hexa(*p256_cle_publique(x)),
            "0460fed4ba255a9d31c961eb74c6356d68c049b8923b61fa6ce669622e60f29fb6"
            "7903fe1008b8bc99a41ae9e95628bc64f2f1b20c2d7e9f5177a3c294d4462299");
}

TEST(P256, RefusDesScalairesEtDesPoints) {
  const Octets ordre = hexa("ffffffff00000000ffffffffffffffffbce6faada7179e84f3b9cac2fc632551");
  Octets ordre_moins_un = ordre;
  ordre_moins_un.back() -= 1;
  EXPECT_FALSE(p256_scalaire_valide(Octets(32, 0)));
  EXPECT_FALSE(p256_scalaire_valide(ordre));
  EXPECT_TRUE(p256_scalaire_valide(ordre_moins_un));
  EXPECT_FALSE(p256_scalaire_valide(Octets(31, 1)));
  EXPECT_FALSE(p256_cle_publique(ordre).has_value());
  EXPECT_FALSE(p256_signer(Octets(32, 0), octets_du_texte("m")).has_value());

  const Cle32 k = scalaire_p256_aleatoire();
  const PointP256 point = *p256_cle_publique(k);
  EXPECT_TRUE(p256_point_valide(point));
  PointP256 compresse_tag = point;
  compresse_tag[0] = 0x02;
  PointP256 hors_courbe = point;
  hors_courbe[64] ^= 1;
  for (const VueOctets mauvais : {VueOctets(compresse_tag), VueOctets(hors_courbe),
                                  VueOctets(point).first(64), VueOctets(point).first(33)}) {
    EXPECT_FALSE(p256_point_valide(mauvais));
    EXPECT_FALSE(p256_accord(k, mauvais).has_value());
  }

  const auto message = octets_du_texte("message");
  const SignatureP256 signature = *p256_signer(k, message);
  EXPECT_EQ(*p256_signer(k, message), signature);
  EXPECT_FALSE(p256_verifier(point, octets_du_texte("messagf"), signature));
  EXPECT_FALSE(p256_verifier(hors_courbe, message, signature));
  EXPECT_FALSE(p256_verifier(point, message, VueOctets(signature).first(63)));
}

TEST(X25519, RefusDesClesPubliquesFaibles) {
  const Cle32 secret = tirer_cle();
  EXPECT_FALSE(x25519_accord(secret, Octets(32, 0)).has_value());
  EXPECT_FALSE(x25519_accord(secret, Octets(31, 9)).has_value());
  Octets un(32, 0);
  un[0] = 1;  // u = 1: a point of small order
  EXPECT_FALSE(x25519_accord(secret, un).has_value());
  // Agreement is symmetric.
  const Cle32 autre = tirer_cle();
  EXPECT_EQ(*x25519_accord(secret, x25519_cle_publique(autre)),
            *x25519_accord(autre, x25519_cle_publique(secret)));
}

}  // namespace
}  // namespace orvath::protocole
