// The crypto provider's contracts: sizes, refusals, the sealed layout, the
// wiping of failed openings and the injectable random source. Published
// answers are checked in vecteurs_fournisseur_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

#include "protocole/fournisseur.hpp"

namespace orvath::protocole {
namespace {

template <std::size_t N>
Octets vecteur(const std::array<std::uint8_t, N>& a) {
  return Octets(a.begin(), a.end());
}

// Hands out 0, 1, 2, ... and counts what was drawn.
class SourceCompteur final : public SourceAleatoire {
 public:
  void remplir(std::span<std::uint8_t> sortie) override {
    for (auto& o : sortie) o = suivant_++;
    tire_ += sortie.size();
  }
  std::size_t tire_ = 0;

 private:
  std::uint8_t suivant_ = 0;
};

TEST(Empreintes, ValeursPubliees) {
  // FIPS 180-4 examples for "abc".
  EXPECT_EQ(en_hexa(empreinte(octets_du_texte("abc"))),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(en_hexa(empreinte_sha512(octets_du_texte("abc"))),
            "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
            "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f");
  EXPECT_EQ(vecteur(empreinte({})), empreinte_vecteur({}));
  EXPECT_EQ(en_hexa(empreinte({})),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Empreintes, HachageParPartiesEtCopieDEtat) {
  const std::string texte(1000, 'Z');
  const VueOctets tout = octets_du_texte(texte);
  HachageSha256 prefixe;
  prefixe.ajouter(tout.first(300));
  HachageSha256 copie(prefixe);
  prefixe.ajouter(tout.subspan(300));
  EXPECT_EQ(prefixe.finir(), empreinte(tout));
  // The copy continues from the shared prefix independently.
  copie.ajouter(octets_du_texte("autre suite"));
  const std::string attendu = texte.substr(0, 300) + "autre suite";
  EXPECT_EQ(copie.finir(), empreinte(octets_du_texte(attendu)));
}

TEST(Empreintes, EnHexa) {
  EXPECT_EQ(en_hexa(Octets{0x0A, 0xFF}), "0aff");
  EXPECT_EQ(en_hexa({}), "");
  EXPECT_EQ(en_hexa(Octets{0x00, 0x10, 0x9b}), "00109b");
}

TEST(Hmac, CanoniqueEgaleHmacDeLEncodage) {
  const Octets cle(20, 0x0b);
  EXPECT_EQ(hmac_canonique(cle, {ChampCanonique::texte("x")}),
            hmac(cle, Octets{0, 0, 0, 1, 0x78}));
  // RFC 4231, test case 1.
  EXPECT_EQ(en_hexa(hmac(cle, octets_du_texte("Hi There"))),
            "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
  // An empty key is a key of zeros for HMAC.
  EXPECT_EQ(hmac({}, octets_du_texte("m")), hmac(Octets(32, 0), octets_du_texte("m")));
}

TEST(Hkdf, SelVideEtLongueurs) {
  const Octets ikm(22, 0x0b);
  const auto info = octets_du_texte("info");
  EXPECT_EQ(hkdf(ikm, {}, info, 44), hkdf(ikm, Octets(32, 0), info, 44));
  // A longer output extends a shorter one.
  const Octets long_ = *hkdf(ikm, {}, info, 64);
  const Octets court = *hkdf(ikm, {}, info, 2);
  EXPECT_TRUE(std::equal(court.begin(), court.end(), long_.begin()));
  const auto fixe = hkdf_fixe<64>(ikm, {}, info);
  EXPECT_EQ(Octets(fixe.data(), fixe.data() + 64), long_);
  EXPECT_EQ(hkdf(ikm, {}, info, hkdf_longueur_max)->size(), hkdf_longueur_max);
  EXPECT_FALSE(hkdf(ikm, {}, info, hkdf_longueur_max + 1).has_value());
  EXPECT_TRUE(hkdf(ikm, {}, info, 0)->empty());
}

class AesGcm : public ::testing::Test {
 protected:
  const Octets cle = Octets(32, 0x42);
  const Nonce nonce = nonce_de_compteur(7);
  const Octets clair = Octets(100, 0x33);
  const Octets da = {1, 2, 3};
};

TEST_F(AesGcm, TaillesDeCleRefusees) {
  for (std::size_t taille : {0u, 16u, 31u, 33u, 64u}) {
    const Octets mauvaise(taille, 1);
    EXPECT_FALSE(sceller_aes_gcm(mauvaise, nonce, clair, da)) << taille;
    EXPECT_FALSE(sceller_aes_gcm_sans_nonce(mauvaise, nonce, clair, da)) << taille;
    const Octets scelle = *sceller_aes_gcm_sans_nonce(cle, nonce, clair, da);
    EXPECT_FALSE(ouvrir_aes_gcm(mauvaise, nonce, scelle, da)) << taille;
  }
}

TEST_F(AesGcm, DispositionDuScelleEtAllerRetour) {
  const Octets scelle = *sceller_aes_gcm(cle, nonce, clair, da);
  ASSERT_EQ(scelle.size(), clair.size() + surcout_scelle);
  EXPECT_TRUE(std::equal(nonce.begin(), nonce.end(), scelle.begin()));
  const Octets sans_nonce = *sceller_aes_gcm_sans_nonce(cle, nonce, clair, da);
  EXPECT_EQ(sans_nonce, Octets(scelle.begin() + 12, scelle.end()));
  EXPECT_EQ(ouvrir_aes_gcm(cle, nonce, VueOctets(scelle).subspan(12), da), clair);
  EXPECT_EQ(ouvrir_valeur_scellee(cle, scelle, da), clair);
  EXPECT_FALSE(ouvrir_valeur_scellee(cle, scelle, Octets{1, 2}));
  EXPECT_FALSE(ouvrir_aes_gcm(cle, nonce_de_compteur(8), sans_nonce, da));
  EXPECT_FALSE(ouvrir_aes_gcm(Octets(32, 0x43), nonce, sans_nonce, da));
}

TEST_F(AesGcm, ClairVide) {
  const Octets scelle = *sceller_aes_gcm(cle, nonce, {}, da);
  EXPECT_EQ(scelle.size(), 28u);
  const auto ouvert = ouvrir_aes_gcm(cle, nonce, VueOctets(scelle).subspan(12), da);
  ASSERT_TRUE(ouvert.has_value());
  EXPECT_TRUE(ouvert->empty());
  EXPECT_FALSE(ouvrir_aes_gcm(cle, nonce, VueOctets(scelle).subspan(13), da));
  EXPECT_FALSE(ouvrir_valeur_scellee(cle, VueOctets(scelle).first(27), da));
}

TEST_F(AesGcm, ToutOctetModifieEstRefuse) {
  const Octets scelle = *sceller_aes_gcm_sans_nonce(cle, nonce, clair, da);
  for (std::size_t i : {std::size_t{0}, clair.size() - 1, clair.size(), scelle.size() - 1}) {
    Octets altere = scelle;
    altere[i] ^= 0x01;
    EXPECT_FALSE(ouvrir_aes_gcm(cle, nonce, altere, da)) << i;
  }
}

TEST_F(AesGcm, OuvertureRateeEffaceLaSortie) {
  Octets altere = *sceller_aes_gcm_sans_nonce(cle, nonce, clair, da);
  altere.back() ^= 0x80;
  Octets sortie(clair.size(), 0xEE);
  EXPECT_FALSE(ouvrir_aes_gcm_dans(cle, nonce, altere, da, sortie));
  EXPECT_TRUE(std::all_of(sortie.begin(), sortie.end(), [](std::uint8_t o) { return o == 0; }));
  // A wrong output size is refused too, and the output wiped.
  Octets trop_court(clair.size() - 1, 0xEE);
  EXPECT_FALSE(ouvrir_aes_gcm_dans(cle, nonce, altere, da, trop_court));
  EXPECT_TRUE(std::all_of(trop_court.begin(), trop_court.end(), [](std::uint8_t o) { return o == 0; }));
}

TEST_F(AesGcm, OuvertureSurPlace) {
  Octets tampon = *sceller_aes_gcm_sans_nonce(cle, nonce, clair, da);
  std::span<std::uint8_t> clair_sur_place(tampon.data(), clair.size());
  ASSERT_TRUE(ouvrir_aes_gcm_dans(cle, nonce, tampon, da, clair_sur_place));
  EXPECT_TRUE(std::equal(clair.begin(), clair.end(), tampon.begin()));
}

TEST(NonceDeCompteur, QuatreZerosPuisLIndiceEnGrandBoutiste) {
  EXPECT_EQ(vecteur(nonce_de_compteur(0)), Octets(12, 0));
  EXPECT_EQ(vecteur(nonce_de_compteur(0x0102030405060708ull)),
            (Octets{0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(SourceAleatoire, RemplacementFixeLesTiragesDansLOrdre) {
  SourceCompteur compteur;
  {
    SourceAleatoireRemplacee remplacement(compteur);
    const Cle32 premiere = tirer_cle();
    const Cle32 seconde = tirer_cle();
    for (std::size_t i = 0; i < 32; ++i) {
      EXPECT_EQ(premiere.data()[i], i);
      EXPECT_EQ(seconde.data()[i], 32 + i);
    }
    // Another thread keeps the system source.
    Cle32 ailleurs;
    std::thread([&ailleurs] { ailleurs = tirer_cle(); }).join();
    EXPECT_EQ(compteur.tire_, 64u);
    EXPECT_NE(ailleurs, Cle32{});
  }
  // Restored once the replacement is dropped.
  (void)tirer_cle();
  EXPECT_EQ(compteur.tire_, 64u);
}

TEST(SourceAleatoire, TiragesDuSystemeDifferent) {
  EXPECT_NE(tirer_cle(), tirer_cle());
  Octets a(64), b(64);
  tirer_octets(a);
  tirer_octets(b);
  EXPECT_NE(a, b);
}

TEST(Secret, ConstructionEtComparaison) {
  EXPECT_FALSE(Cle32::depuis(Octets(31, 1)).has_value());
  const auto cle = Cle32::depuis(Octets(32, 1));
  ASSERT_TRUE(cle.has_value());
  Cle32 copie = *cle;
  EXPECT_EQ(copie, *cle);
  copie.data()[31] = 2;
  EXPECT_FALSE(copie == *cle);
  EXPECT_TRUE(egal_en_temps_constant({}, {}));
  EXPECT_FALSE(egal_en_temps_constant(Octets{1}, Octets{1, 2}));
}

TEST(CleConformeAEmpreinte, TailleEtEmpreinteExactes) {
  const Octets blob(taille_blob_public, 0x77);
  const Empreinte e = empreinte(blob);
  EXPECT_EQ(cle_conforme_a_empreinte(blob, e), blob);
  const Octets court(taille_blob_public - 1, 0x77);
  EXPECT_FALSE(cle_conforme_a_empreinte(court, empreinte(court)));
  Empreinte autre = e;
  autre[0] ^= 1;
  EXPECT_FALSE(cle_conforme_a_empreinte(blob, autre));
  EXPECT_FALSE(cle_conforme_a_empreinte(blob, VueOctets(e).first(31)));
}

}  // namespace
}  // namespace orvath::protocole
