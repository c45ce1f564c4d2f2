// Attachment pieces: chunk layout and limits, opening refusals for every
// kind of tampering, and the descriptor's checks.
#include <gtest/gtest.h>

#include "protocole/fournisseur.hpp"
#include "protocole/piece.hpp"

namespace orvath::protocole {
namespace {

constexpr std::size_t Mio = 1024 * 1024;

Octets fichier_aleatoire(std::size_t taille) {
  Octets f(taille);
  tirer_octets(f);
  return f;
}

TEST(Piece, NombreDeMorceauxEtTailles) {
  struct Cas {
    std::size_t taille;
    std::size_t morceaux;
    std::size_t dernier_scelle;
  };
  for (const Cas& c : {Cas{0, 1, 16}, Cas{1, 1, 17}, Cas{Mio, 1, Mio + 16},
                       Cas{Mio + 1, 2, 17}, Cas{3 * Mio + 5, 4, 21}}) {
    const Octets f = fichier_aleatoire(c.taille);
    const auto piece = chiffrer_piece(f);
    ASSERT_TRUE(piece.has_value()) << c.taille;
    ASSERT_EQ(piece->morceaux.size(), c.morceaux) << c.taille;
    EXPECT_EQ(nombre_de_morceaux(c.taille), c.morceaux);
    for (std::size_t i = 0; i + 1 < c.morceaux; ++i) EXPECT_EQ(piece->morceaux[i].size(), Mio + 16);
    EXPECT_EQ(piece->morceaux.back().size(), c.dernier_scelle) << c.taille;
    EXPECT_EQ(piece->empreinte, empreinte(f));
    EXPECT_EQ(dechiffrer_piece(piece->morceaux, piece->cle, piece->empreinte), f) << c.taille;
  }
}

TEST(Piece, LimiteDeSoixanteQuatreMio) {
  Octets f(64 * Mio + 1, 0x11);
  EXPECT_FALSE(chiffrer_piece(f).has_value());
  f.pop_back();
  const auto piece = chiffrer_piece(f);
  ASSERT_TRUE(piece.has_value());
  EXPECT_EQ(piece->morceaux.size(), 64u);
  EXPECT_EQ(dechiffrer_piece(piece->morceaux, piece->cle, piece->empreinte), f);
}

TEST(Piece, MorceauScelleSelonSaPositionEtLeCompte) {
  const Octets f = fichier_aleatoire(Mio + 100);
  const auto piece = chiffrer_piece(f);
  ASSERT_TRUE(piece.has_value());
  const Octets entete = entete_morceau_piece(2);
  EXPECT_EQ(piece->morceaux[1],
            sceller_aes_gcm_sans_nonce(piece->cle, nonce_de_compteur(1),
                                       VueOctets(f).subspan(Mio), entete));
  // The associated data: ("zerval1-piece", 2) in canonical form, 29 bytes.
  EXPECT_EQ(en_hexa(entete), "0000000d7a657276616c312d7069656365000000080000000000000002");
}

TEST(Piece, LaCleEstLePremierTirage) {
  class Source final : public SourceAleatoire {
   public:
    void remplir(std::span<std::uint8_t> sortie) override {
      for (auto& o : sortie) o = n_++;
    }
    std::uint8_t n_ = 0;
  } source;
  SourceAleatoireRemplacee remplacement(source);
  const auto piece = chiffrer_piece(Octets(10, 1));
  ASSERT_TRUE(piece.has_value());
  for (std::size_t i = 0; i < 32; ++i) EXPECT_EQ(piece->cle.data()[i], i);
}

TEST(Piece, OuvertureRefuseeSansRienLivrer) {
  const Octets f = fichier_aleatoire(2 * Mio + 7);
  const auto piece = chiffrer_piece(f);
  ASSERT_TRUE(piece.has_value());
  const auto& m = piece->morceaux;
  ASSERT_EQ(m.size(), 3u);

  auto avec = [&](auto modifier) {
    std::vector<Octets> copie = m;
    modifier(copie);
    return copie;
  };
  struct Cas {
    const char* nom;
    std::vector<Octets> morceaux;
  };
  const std::vector<Cas> cas = {
      {"deux morceaux echanges", avec([](auto& v) { std::swap(v[0], v[1]); })},
      {"dernier morceau manquant", avec([](auto& v) { v.pop_back(); })},
      {"premier morceau seul", avec([](auto& v) { v.resize(1); })},
      {"octet altere", avec([](auto& v) { v[1][500] ^= 1; })},
      {"tag tronque", avec([](auto& v) { v[2].pop_back(); })},
      {"morceau de quinze octets", avec([](auto& v) { v[2].resize(15); })},
      {"morceau trop long", avec([](auto& v) { v[0].push_back(0); })},
      {"morceau d'une autre piece", avec([&](auto& v) {
         v[2] = chiffrer_piece(fichier_aleatoire(2 * Mio + 7))->morceaux[2];
       })},
      {"aucun morceau", {}},
  };
  for (const auto& c : cas) {
    EXPECT_FALSE(dechiffrer_piece(c.morceaux, piece->cle, piece->empreinte)) << c.nom;
  }
  Empreinte autre = piece->empreinte;
  autre[0] ^= 1;
  EXPECT_FALSE(dechiffrer_piece(m, piece->cle, autre));
  EXPECT_FALSE(dechiffrer_piece(m, piece->cle, VueOctets(piece->empreinte).first(31)));
  EXPECT_FALSE(dechiffrer_piece(m, tirer_cle(), piece->empreinte));
  EXPECT_FALSE(dechiffrer_piece(m, VueOctets(piece->cle).first(31), piece->empreinte));
}

TEST(Piece, PremierMorceauPresenteCommeFichierDUnMorceau) {
  const Octets f = fichier_aleatoire(Mio + 1);
  const auto piece = chiffrer_piece(f);
  ASSERT_TRUE(piece.has_value());
  const std::vector<Octets> seul = {piece->morceaux[0]};
  EXPECT_FALSE(dechiffrer_piece(seul, piece->cle, empreinte(VueOctets(f).first(Mio))));
}

TEST(Piece, SoixanteCinqMorceauxRefusesAvantToutDechiffrement) {
  const std::vector<Octets> morceaux(65, Octets(16, 0));
  EXPECT_FALSE(dechiffrer_piece(morceaux, tirer_cle(), Empreinte{}));
}

DescripteurPiece descripteur_exemple(std::uint64_t taille) {
  DescripteurPiece d;
  d.identifiant.fill(1);
  d.secret_lecture.fill(2);
  d.cle = *Cle32::depuis(Octets(32, 3));
  d.empreinte.fill(4);
  d.taille = taille;
  d.morceaux = nombre_de_morceaux(taille);
  return d;
}

TEST(DescripteurPiece, AllerRetour) {
  for (std::uint64_t taille : {std::uint64_t{0}, std::uint64_t{Mio}, std::uint64_t{64 * Mio}}) {
    const DescripteurPiece d = descripteur_exemple(taille);
    const Octets octets = ecrire_descripteur_piece(d);
    EXPECT_EQ(octets.size(), 4 * 36u + 2 * 12u);
    const auto lu = lire_descripteur_piece(octets);
    ASSERT_TRUE(lu.has_value()) << taille;
    EXPECT_EQ(lu->identifiant, d.identifiant);
    EXPECT_EQ(lu->secret_lecture, d.secret_lecture);
    EXPECT_EQ(lu->cle, d.cle);
    EXPECT_EQ(lu->empreinte, d.empreinte);
    EXPECT_EQ(lu->taille, taille);
    EXPECT_EQ(lu->morceaux, nombre_de_morceaux(taille));
  }
  EXPECT_EQ(descripteur_exemple(0).morceaux, 1u);
}

TEST(DescripteurPiece, Refus) {
  const Octets a(32, 1), court(31, 1);
  auto ecrire = [](std::vector<ChampCanonique> champs) { return encoder_canonique(champs); };
  auto six = [&](VueOctets cle, std::uint64_t taille, std::uint64_t morceaux) {
    return ecrire({ChampCanonique::octets(a), ChampCanonique::octets(a), ChampCanonique::octets(cle),
                   ChampCanonique::octets(a), ChampCanonique::entier(taille),
                   ChampCanonique::entier(morceaux)});
  };
  struct Cas {
    const char* nom;
    Octets octets;
  };
  Octets sept = six(a, 5, 1);
  const Octets septieme = ecrire({ChampCanonique::octets(a)});
  sept.insert(sept.end(), septieme.begin(), septieme.end());
  const Octets entier_court = ecrire({ChampCanonique::octets(a), ChampCanonique::octets(a),
                                      ChampCanonique::octets(a), ChampCanonique::octets(a),
                                      ChampCanonique::octets(Octets(7, 0)), ChampCanonique::entier(1)});
  const std::vector<Cas> cas = {
      {"compte 2 pour 1 Mio", six(a, Mio, 2)},
      {"compte 0 pour un fichier vide", six(a, 0, 0)},
      {"cle de 31 octets", six(court, 5, 1)},
      {"septieme champ", sept},
      {"taille au-dela de 64 Mio", six(a, 64 * Mio + 1, 65)},
      {"taille sur 7 octets", entier_court},
      {"cinq champs", ecrire({ChampCanonique::octets(a), ChampCanonique::octets(a),
                              ChampCanonique::octets(a), ChampCanonique::octets(a),
                              ChampCanonique::entier(0)})},
  };
  EXPECT_TRUE(lire_descripteur_piece(six(a, Mio + 1, 2)).has_value());
  for (const auto& c : cas) EXPECT_FALSE(lire_descripteur_piece(c.octets)) << c.nom;
}

}  // namespace
}  // namespace orvath::protocole
