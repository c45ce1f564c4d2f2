// The provider against the published Wycheproof vectors: every case our
// interfaces can express is run, valid answers must match and invalid
// inputs must be refused.
#include <gtest/gtest.h>

#include <algorithm>

#include "protocole/fournisseur.hpp"
#include "protocole/tests/vecteurs_test_commun.hpp"
#include "tests/soutien/chemins.hpp"
#include "tests/soutien/absent.hpp"

namespace orvath::protocole {
namespace {

using donnees::ValeurRequete;
using vecteurs_fournisseur::champ_hexa;
using vecteurs_fournisseur::lire_vecteurs;
using vecteurs_fournisseur::texte_de;

#define CHARGER_VECTEURS(variable, nom)                                              \
  auto variable = lire_vecteurs(nom);                                                \
  if (!variable) ORVATH_ABSENT() << "vecteurs absents : " << nom << " (" << orvath::essais::vecteurs() << ")"; \
  static_assert(true)

// Calls `faire(groupe, cas)` on every test case of the file.
template <typename F>
void pour_chaque_cas(const ValeurRequete& fichier, F&& faire) {
  const ValeurRequete* groupes = fichier.trouver("testGroups");
  ASSERT_NE(groupes, nullptr);
  for (const auto& groupe : groupes->elements()) {
    for (const auto& cas : groupe.trouver("tests")->elements()) faire(groupe, cas);
  }
}

std::uint64_t entier_de(const ValeurRequete& objet, std::string_view cle) {
  return objet.trouver(cle)->comme_u64().value_or(0);
}

std::string nom_du_cas(const ValeurRequete& cas) {
  return "tcId " + std::to_string(entier_de(cas, "tcId")) + " (" + texte_de(cas, "comment") + ")";
}

TEST(VecteursFournisseur, HmacSha256) {
  CHARGER_VECTEURS(fichier, "hmac_sha256_test.json");
  std::size_t valides = 0, refuses = 0;
  pour_chaque_cas(*fichier, [&](const ValeurRequete& groupe, const ValeurRequete& cas) {
    const std::size_t taille_tag = entier_de(groupe, "tagSize") / 8;
    const Empreinte calcule = hmac(champ_hexa(cas, "key"), champ_hexa(cas, "msg"));
    const Octets tag = champ_hexa(cas, "tag");
    const bool egal =
        tag.size() == taille_tag && std::equal(tag.begin(), tag.end(), calcule.begin());
    if (texte_de(cas, "result") == "valid") {
      EXPECT_TRUE(egal) << nom_du_cas(cas);
      ++valides;
    } else {
      EXPECT_FALSE(egal) << nom_du_cas(cas);
      ++refuses;
    }
  });
  EXPECT_GT(valides, 0u);
  EXPECT_GT(refuses, 0u);
}

TEST(VecteursFournisseur, HkdfSha256) {
  CHARGER_VECTEURS(fichier, "hkdf_sha256_test.json");
  std::size_t refuses = 0;
  pour_chaque_cas(*fichier, [&](const ValeurRequete&, const ValeurRequete& cas) {
    const auto sortie = hkdf(champ_hexa(cas, "ikm"), champ_hexa(cas, "salt"),
                             champ_hexa(cas, "info"), entier_de(cas, "size"));
    if (texte_de(cas, "result") == "valid") {
      ASSERT_TRUE(sortie.has_value()) << nom_du_cas(cas);
      EXPECT_EQ(*sortie, champ_hexa(cas, "okm")) << nom_du_cas(cas);
    } else {
      EXPECT_FALSE(sortie.has_value()) << nom_du_cas(cas);
      ++refuses;
    }
  });
  EXPECT_GT(refuses, 0u);
}

TEST(VecteursFournisseur, Aes256GcmNonceDe96BitsTagDe128Bits) {
  CHARGER_VECTEURS(fichier, "aes_gcm_test.json");
  std::size_t appliques = 0;
  pour_chaque_cas(*fichier, [&](const ValeurRequete& groupe, const ValeurRequete& cas) {
    // Our interface has 256-bit keys, 96-bit nonces and full 128-bit tags.
    if (entier_de(groupe, "keySize") != 256 || entier_de(groupe, "ivSize") != 96 ||
        entier_de(groupe, "tagSize") != 128) {
      return;
    }
    ++appliques;
    const Octets cle = champ_hexa(cas, "key");
    const Octets iv = champ_hexa(cas, "iv");
    ASSERT_EQ(iv.size(), taille_nonce);
    const VueNonce nonce(iv.data(), taille_nonce);
    const Octets da = champ_hexa(cas, "aad");
    const Octets clair = champ_hexa(cas, "msg");
    Octets chiffre_et_tag = champ_hexa(cas, "ct");
    const Octets tag = champ_hexa(cas, "tag");
    chiffre_et_tag.insert(chiffre_et_tag.end(), tag.begin(), tag.end());

    const auto ouvert = ouvrir_aes_gcm(cle, nonce, chiffre_et_tag, da);
    if (texte_de(cas, "result") == "valid") {
      EXPECT_EQ(sceller_aes_gcm_sans_nonce(cle, nonce, clair, da), chiffre_et_tag)
          << nom_du_cas(cas);
      EXPECT_EQ(ouvert, clair) << nom_du_cas(cas);
    } else {
      EXPECT_FALSE(ouvert.has_value()) << nom_du_cas(cas);
    }
  });
  EXPECT_GT(appliques, 0u);
}

TEST(VecteursFournisseur, X25519) {
  CHARGER_VECTEURS(fichier, "x25519_test.json");
  pour_chaque_cas(*fichier, [&](const ValeurRequete&, const ValeurRequete& cas) {
    const auto secret = Cle32::depuis(champ_hexa(cas, "private"));
    ASSERT_TRUE(secret.has_value()) << nom_du_cas(cas);
    const Octets attendu = champ_hexa(cas, "shared");
    const auto partage = x25519_accord(*secret, champ_hexa(cas, "public"));
    // An all-zero shared value (small-order public key) is refused; every
    // other case, valid or acceptable, must give the published value.
    if (attendu == Octets(32, 0)) {
      EXPECT_FALSE(partage.has_value()) << nom_du_cas(cas);
    } else {
      ASSERT_TRUE(partage.has_value()) << nom_du_cas(cas);
      EXPECT_EQ(Octets(partage->data(), partage->data() + 32), attendu) << nom_du_cas(cas);
    }
  });
}

// A Wycheproof private scalar may carry a leading zero byte or be shorter.
Octets scalaire_sur_32(Octets octets) {
  auto debut = std::find_if(octets.begin(), octets.end(), [](std::uint8_t o) { return o != 0; });
  Octets sans_zero(debut, octets.end());
  if (sans_zero.size() > 32) return sans_zero;
  Octets sortie(32 - sans_zero.size(), 0);
  sortie.insert(sortie.end(), sans_zero.begin(), sans_zero.end());
  return sortie;
}

TEST(VecteursFournisseur, EcdhP256) {
  CHARGER_VECTEURS(fichier, "ecdh_secp256r1_ecpoint_test.json");
  std::size_t refuses = 0;
  pour_chaque_cas(*fichier, [&](const ValeurRequete&, const ValeurRequete& cas) {
    const Octets point = champ_hexa(cas, "public");
    const auto partage = p256_accord(scalaire_sur_32(champ_hexa(cas, "private")), point);
    const std::string resultat = texte_de(cas, "result");
    if (resultat == "valid") {
      ASSERT_TRUE(partage.has_value()) << nom_du_cas(cas);
      EXPECT_EQ(Octets(partage->data(), partage->data() + 32), champ_hexa(cas, "shared"))
          << nom_du_cas(cas);
    } else if (resultat == "invalid") {
      EXPECT_FALSE(partage.has_value()) << nom_du_cas(cas);
      EXPECT_FALSE(p256_point_valide(point)) << nom_du_cas(cas);
      ++refuses;
    } else {
      // Compressed points are a form we do not take: refused.
      EXPECT_NE(point.size(), 65u) << nom_du_cas(cas);
      EXPECT_FALSE(partage.has_value()) << nom_du_cas(cas);
    }
  });
  EXPECT_GT(refuses, 0u);
}

TEST(VecteursFournisseur, EcdsaP256Sha256Verification) {
  CHARGER_VECTEURS(fichier, "ecdsa_secp256r1_sha256_p1363_test.json");
  pour_chaque_cas(*fichier, [&](const ValeurRequete& groupe, const ValeurRequete& cas) {
    const Octets point = champ_hexa(*groupe.trouver("publicKey"), "uncompressed");
    const bool valide =
        p256_verifier(point, champ_hexa(cas, "msg"), champ_hexa(cas, "sig"));
    EXPECT_EQ(valide, texte_de(cas, "result") == "valid") << nom_du_cas(cas);
  });
}

}  // namespace
}  // namespace orvath::protocole
