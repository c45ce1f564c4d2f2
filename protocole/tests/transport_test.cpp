// Relay request proofs: the signed message's exact fields, the proof of
// work's answer and limits, the transport seal and the commitment.
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <thread>

#include "protocole/fournisseur.hpp"
#include "protocole/transport.hpp"

namespace orvath::protocole {
namespace {

std::string texte(VueOctets v) { return std::string(v.begin(), v.end()); }

// The digest a candidate counter gives, computed here from the published
// layout: label, challenge, counter as 8 bytes big-endian.
Empreinte digest_du_candidat(VueOctets defi, std::uint64_t compteur) {
  Octets entree = {'z', 'e', 'r', 'v', 'a', 'l', '1', '-', 'p', 'r', 'e', 'u', 'v', 'e'};
  entree.insert(entree.end(), defi.begin(), defi.end());
  for (int k = 7; k >= 0; --k) entree.push_back(static_cast<std::uint8_t>(compteur >> (8 * k)));
  return empreinte(entree);
}

std::uint64_t compteur_de(const PreuveDeTravail& preuve) {
  std::uint64_t c = 0;
  for (std::uint8_t o : preuve) c = c << 8 | o;
  return c;
}

TEST(MessageRequete, SeptChampsDansLOrdre) {
  const std::array<std::uint8_t, 16> aleatoire{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const Octets materiel(1600, 0xEE);
  const auto corps = octets_du_texte("{\"a\":1}");
  const Octets message =
      message_requete_complet("POST", "/v1/boite", 1700000000123ull, aleatoire, materiel, corps);
  auto champs = decoder_canonique(message, 7);
  ASSERT_TRUE(champs.has_value());
  const auto& c = *champs;
  EXPECT_EQ(texte(c[0]), "zerval1-requete");
  EXPECT_EQ(texte(c[1]), "POST");
  EXPECT_EQ(texte(c[2]), "/v1/boite");
  EXPECT_EQ(lire_entier_canonique(c[3]), 1700000000123ull);
  EXPECT_EQ(Octets(c[4].begin(), c[4].end()), Octets(aleatoire.begin(), aleatoire.end()));
  EXPECT_EQ(Octets(c[5].begin(), c[5].end()), empreinte_vecteur(materiel));
  EXPECT_EQ(Octets(c[6].begin(), c[6].end()), empreinte_vecteur(corps));
  // The first four fields are the short form the relay client signs alone.
  const Octets court = encoder_canonique(
      {ChampCanonique::texte("zerval1-requete"), ChampCanonique::texte("POST"),
       ChampCanonique::texte("/v1/boite"), ChampCanonique::entier(1700000000123ull)});
  EXPECT_TRUE(std::equal(court.begin(), court.end(), message.begin()));
}

TEST(MessageRequete, CorpsVideEtAleaDifferent) {
  std::array<std::uint8_t, 16> a{}, b{};
  b[15] = 1;
  const Octets m1 = message_requete_complet("POST", "/v1/x", 1, a, {}, {});
  const Octets m2 = message_requete_complet("POST", "/v1/x", 1, b, {}, {});
  EXPECT_NE(m1, m2);
  auto champs = decoder_canonique(m1, 7);
  ASSERT_TRUE(champs.has_value());
  EXPECT_EQ(en_hexa((*champs)[6]), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(PreuveDeTravail, PlusPetitCompteurQuiAtteintLaDifficulte) {
  const Octets defi = {0xDE, 0xFE, 0x00, 0x01, 0x02};
  for (std::uint32_t difficulte : {0u, 1u, 4u, 9u, 13u}) {
    const auto preuve = preuve_de_travail(defi, difficulte);
    ASSERT_TRUE(preuve.has_value()) << difficulte;
    const std::uint64_t trouve = compteur_de(*preuve);
    EXPECT_GE(bits_nuls_en_tete(digest_du_candidat(defi, trouve)), difficulte) << difficulte;
    for (std::uint64_t c = 0; c < trouve; ++c) {
      ASSERT_LT(bits_nuls_en_tete(digest_du_candidat(defi, c)), difficulte)
          << "compteur " << c << " plus petit déjà suffisant, difficulté " << difficulte;
    }
  }
  EXPECT_EQ(*preuve_de_travail(defi, 0), PreuveDeTravail{});
}

TEST(PreuveDeTravail, DifficulteExcessiveRefusee) {
  for (std::uint32_t difficulte : {difficulte_max + 1, 256u, 257u,
                                   std::numeric_limits<std::uint32_t>::max()}) {
    const auto preuve = preuve_de_travail(Octets{1}, difficulte);
    ASSERT_FALSE(preuve.has_value()) << difficulte;
    EXPECT_EQ(preuve.error(), ErreurPreuve::DifficulteExcessive);
  }
}

TEST(PreuveDeTravail, ArretDemandeParLAppelant) {
  std::stop_source deja;
  deja.request_stop();
  EXPECT_EQ(preuve_de_travail(Octets{1}, difficulte_max, deja.get_token()).error(),
            ErreurPreuve::Annulee);

  // A search at the highest difficulty stops soon after the request.
  std::stop_source source;
  std::thread arreteur([&source] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    source.request_stop();
  });
  const auto debut = std::chrono::steady_clock::now();
  const auto preuve = preuve_de_travail(Octets{2, 3}, difficulte_max, source.get_token());
  arreteur.join();
  // Reaching 32 zero bits within the wait is a one-in-millions chance.
  ASSERT_FALSE(preuve.has_value());
  EXPECT_EQ(preuve.error(), ErreurPreuve::Annulee);
  EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(10));
}

TEST(PreuveDeTravail, BitsNulsEnTete) {
  struct Cas {
    std::size_t octets_nuls;
    std::uint8_t suivant;
    std::uint32_t attendu;
  };
  for (const Cas& c : {Cas{0, 0x80, 0}, Cas{0, 0x7F, 1}, Cas{0, 0x01, 7}, Cas{1, 0xFF, 8},
                       Cas{3, 0x10, 27}, Cas{31, 0x01, 255}, Cas{32, 0, 256}}) {
    Empreinte e;
    e.fill(0xFF);
    std::fill_n(e.begin(), c.octets_nuls, std::uint8_t{0});
    if (c.octets_nuls < 32) e[c.octets_nuls] = c.suivant;
    EXPECT_EQ(bits_nuls_en_tete(e), c.attendu) << c.octets_nuls << " " << int(c.suivant);
  }
}

class SourceFixe final : public SourceAleatoire {
 public:
  void remplir(std::span<std::uint8_t> sortie) override {
    for (auto& o : sortie) o = 0xA0;
  }
};

TEST(SceauTransport, NonceTireEtOuverture) {
  const Cle32 cle = tirer_cle();
  const auto da = octets_du_texte("entete");
  const auto clair = octets_du_texte("corps de la requête");
  Octets scelle;
  {
    SourceFixe fixe;
    SourceAleatoireRemplacee remplacement(fixe);
    scelle = sceller_transport(cle, da, clair);
  }
  ASSERT_EQ(scelle.size(), clair.size() + 28);
  EXPECT_EQ(Octets(scelle.begin(), scelle.begin() + 12), Octets(12, 0xA0));
  EXPECT_EQ(ouvrir_valeur_scellee(cle, scelle, da), Octets(clair.begin(), clair.end()));
  EXPECT_FALSE(ouvrir_valeur_scellee(cle, scelle, octets_du_texte("autre")));
  // Each seal draws its own nonce.
  EXPECT_NE(sceller_transport(cle, da, clair), sceller_transport(cle, da, clair));
}

TEST(Engagement, EmpreinteDuRecordEtiquete) {
  const Octets secret(32, 0x5C);
  Octets record = {0, 0, 0, 18};
  const auto etiquette = octets_du_texte("zerval1-engagement");
  record.insert(record.end(), etiquette.begin(), etiquette.end());
  record.insert(record.end(), {0, 0, 0, 32});
  record.insert(record.end(), secret.begin(), secret.end());
  EXPECT_EQ(engagement(secret), empreinte(record));
  EXPECT_NE(engagement(secret), empreinte(secret));
}

}  // namespace
}  // namespace orvath::protocole
