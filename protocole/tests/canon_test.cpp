// Canonical field encoding: exact bytes of the writer, and the decoders'
// refusals on every way an input can be cut short or run over.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "protocole/canon.hpp"

namespace orvath::protocole {
namespace {

Octets u32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

Octets joindre(std::initializer_list<Octets> parties) {
  Octets tout;
  for (const auto& p : parties) tout.insert(tout.end(), p.begin(), p.end());
  return tout;
}

Octets champ(const Octets& contenu) { return joindre({u32(static_cast<std::uint32_t>(contenu.size())), contenu}); }

Octets octets_texte(std::string_view t) { return Octets(t.begin(), t.end()); }

Octets repete(std::uint8_t octet, std::size_t n) { return Octets(n, octet); }

TEST(EncodageCanonique, LabelEtEntierDonnentLesOctetsAttendus) {
  const Octets attendu = joindre({u32(13), octets_texte("zerval1-piece"), u32(8),
                                  {0, 0, 0, 0, 0, 0, 0, 3}});
  const Octets obtenu =
      encoder_canonique({ChampCanonique::texte("zerval1-piece"), ChampCanonique::entier(3)});
  EXPECT_EQ(obtenu, attendu);
  EXPECT_EQ(obtenu.size(), 29u);
}

TEST(EncodageCanonique, EntierEstEcritEnGrandBoutiste) {
  const Octets obtenu = encoder_canonique({ChampCanonique::entier(0x0102030405060708ull)});
  EXPECT_EQ(obtenu, joindre({u32(8), {1, 2, 3, 4, 5, 6, 7, 8}}));
  EXPECT_EQ(lire_entier_canonique(VueOctets(obtenu).subspan(4)), 0x0102030405060708ull);
}

TEST(EncodageCanonique, ListeEcritSonCompteEtSesEntreesSansLongueurPropre) {
  const Octets a = repete(0xAA, 16), b = repete(0xBB, 16);
  const Octets obtenu = encoder_canonique({ChampCanonique::liste(
      {{ChampCanonique::octets(a)}, {ChampCanonique::octets(b)}})});
  const Octets attendu = joindre({u32(44), u32(2), u32(16), a, u32(16), b});
  EXPECT_EQ(obtenu, attendu);
  EXPECT_EQ(obtenu.size(), 48u);
}

TEST(EncodageCanonique, ListesImbriqueesEtTailleCalculee) {
  const Octets x = {1, 2, 3};
  // An entry of two fields, one of which is itself a list; and an empty list.
  std::vector<ChampCanonique> champs;
  champs.push_back(ChampCanonique::liste(
      {{ChampCanonique::texte("k"),
        ChampCanonique::liste({{ChampCanonique::octets(x)}, {ChampCanonique::entier(1)}})}}));
  champs.push_back(ChampCanonique::liste({}));
  const Octets interieur = joindre({u32(2), champ(x), champ({0, 0, 0, 0, 0, 0, 0, 1})});
  const Octets attendu =
      joindre({champ(joindre({u32(1), champ(octets_texte("k")), champ(interieur)})), champ(u32(0))});
  const Octets obtenu = encoder_canonique(champs);
  EXPECT_EQ(obtenu, attendu);
  EXPECT_EQ(taille_canonique(champs), attendu.size());

  // ecrire_canonique appends after what the buffer already holds.
  Octets tampon = {0xFF};
  ecrire_canonique(champs, tampon);
  EXPECT_EQ(tampon, joindre({{0xFF}, attendu}));
}

TEST(EncodageCanonique, LeGenreDuChampNEstPasEcrit) {
  const Octets a = {'a'};
  EXPECT_EQ(encoder_canonique({ChampCanonique::texte("a")}),
            encoder_canonique({ChampCanonique::octets(a)}));
  EXPECT_EQ(encoder_canonique({ChampCanonique::octets({})}), u32(0));
}

TEST(DecodageCanonique, ChampsExactsSontDesVuesDansLEntree) {
  const Octets entree = joindre({champ({1, 2}), champ({}), champ({3})});
  auto champs = decoder_canonique(entree, 3);
  ASSERT_TRUE(champs.has_value());
  ASSERT_EQ(champs->size(), 3u);
  EXPECT_EQ(Octets((*champs)[0].begin(), (*champs)[0].end()), (Octets{1, 2}));
  EXPECT_TRUE((*champs)[1].empty());
  EXPECT_EQ((*champs)[2].data(), entree.data() + entree.size() - 1);
}

struct CasDecodage {
  const char* nom;
  Octets entree;
  std::size_t n;
  ErreurCanonique attendu;
};

TEST(DecodageCanonique, RefusTronqueOuSurplus) {
  const Octets trois = joindre({champ({1}), champ({2}), champ({3})});
  const std::vector<CasDecodage> cas = {
      {"vide", {}, 1, ErreurCanonique::Tronque},
      {"prefixe incomplet", {0, 0, 0}, 1, ErreurCanonique::Tronque},
      {"longueur d'un octet de trop", joindre({u32(3), {1, 2}}), 1, ErreurCanonique::Tronque},
      {"un champ au lieu de deux", champ({1}), 2, ErreurCanonique::Tronque},
      {"trois champs au lieu de deux", trois, 2, ErreurCanonique::Surplus},
      {"octet de trop apres un champ", joindre({champ({1}), {9}}), 1, ErreurCanonique::Surplus},
      {"prefixe coupe au second champ", joindre({champ({1}), {0, 0}}), 2,
       ErreurCanonique::Tronque},
      {"compte nul sur entree vide", {}, 0, ErreurCanonique::Tronque},
      {"compte nul sur entree non vide", champ({1}), 0, ErreurCanonique::Surplus},
  };
  for (const auto& c : cas) {
    auto r = decoder_canonique(c.entree, c.n);
    ASSERT_FALSE(r.has_value()) << c.nom;
    EXPECT_EQ(r.error(), c.attendu) << c.nom;
  }
}

TEST(DecodageCanonique, LongueurProcheDuMaximumNeDebordePas) {
  // A length of 0xFFFFFFFF on a short input must be refused, not wrap.
  const Octets entree = joindre({u32(0xFFFFFFFF), {1, 2, 3}});
  EXPECT_EQ(decoder_canonique(entree, 1).error(), ErreurCanonique::Tronque);
  EXPECT_EQ(decoder_champs(entree, 1).error(), ErreurCanonique::Tronque);
  EXPECT_EQ(decoder_liste_canonique(joindre({u32(1), entree}), 1).error(),
            ErreurCanonique::Tronque);
}

TEST(DecodageChamps, BornesMinimumEtSoixanteQuatre) {
  auto n_champs = [](std::size_t n) {
    Octets tout;
    for (std::size_t i = 0; i < n; ++i) {
      const Octets c = champ({static_cast<std::uint8_t>(i)});
      tout.insert(tout.end(), c.begin(), c.end());
    }
    return tout;
  };
  const Octets entree = n_champs(64);
  auto soixante_quatre = decoder_champs(entree, 1);
  ASSERT_TRUE(soixante_quatre.has_value());
  EXPECT_EQ(soixante_quatre->size(), 64u);
  EXPECT_EQ(soixante_quatre->back()[0], 63);
  EXPECT_EQ(decoder_champs(n_champs(65), 1).error(), ErreurCanonique::Surplus);
  EXPECT_EQ(decoder_champs({}, 0).error(), ErreurCanonique::Tronque);
  EXPECT_EQ(decoder_champs({}, 5).error(), ErreurCanonique::Tronque);
  EXPECT_EQ(decoder_champs(n_champs(6), 7).error(), ErreurCanonique::Tronque);
  EXPECT_EQ(decoder_champs(n_champs(7), 7)->size(), 7u);
  EXPECT_EQ(decoder_champs(joindre({n_champs(2), {0, 0, 0, 5, 1}}), 1).error(),
            ErreurCanonique::Tronque);
}

Octets liste_de(std::uint32_t compte, std::size_t entrees_ecrites, std::size_t k) {
  Octets tout = u32(compte);
  for (std::size_t i = 0; i < entrees_ecrites; ++i) {
    for (std::size_t j = 0; j < k; ++j) {
      const Octets c = champ({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(j)});
      tout.insert(tout.end(), c.begin(), c.end());
    }
  }
  return tout;
}

TEST(DecodageListe, CompteMaximumAccepteEtDepassementRefuse) {
  const Octets entree = liste_de(10000, 10000, 2);
  auto dix_mille = decoder_liste_canonique(entree, 2);
  ASSERT_TRUE(dix_mille.has_value());
  EXPECT_EQ(dix_mille->size(), 10000u);
  EXPECT_EQ((*dix_mille)[9999][1][1], 1);
  // Refused on the count alone, before any entry is read.
  EXPECT_EQ(decoder_liste_canonique(u32(10001), 2).error(), ErreurCanonique::Tronque);
}

TEST(DecodageListe, CasLimites) {
  EXPECT_TRUE(decoder_liste_canonique(u32(0), 3)->empty());
  EXPECT_EQ(decoder_liste_canonique(Octets{0, 0, 1}, 1).error(), ErreurCanonique::Tronque);
  EXPECT_EQ(decoder_liste_canonique(joindre({liste_de(2, 2, 1), {7}}), 1).error(),
            ErreurCanonique::Surplus);
  EXPECT_EQ(decoder_liste_canonique(liste_de(3, 2, 1), 1).error(), ErreurCanonique::Tronque);
  // Entries of zero fields read nothing: the count alone must be the input.
  EXPECT_EQ(decoder_liste_canonique(u32(5), 0)->size(), 5u);
  EXPECT_EQ(decoder_liste_canonique(joindre({u32(5), {0}}), 0).error(), ErreurCanonique::Surplus);
}

TEST(DecodageListe, UneListeTropLongueSEncodeMaisNeSeLitPas) {
  const Octets id = repete(1, 16);
  ChampCanonique::Entrees entrees(10001, ChampCanonique::Entree{ChampCanonique::octets(id)});
  const Octets encode = encoder_canonique({ChampCanonique::liste(std::move(entrees))});
  EXPECT_EQ(encode.size(), 4u + 4u + 10001u * 20u);
  EXPECT_EQ(decoder_liste_canonique(VueOctets(encode).subspan(4), 1).error(),
            ErreurCanonique::Tronque);
  EXPECT_TRUE(decoder_liste_identifiants(encode).empty());
}

TEST(ListeIdentifiants, GardeLesEntreesDeSeizeOctets) {
  const Octets a = repete(0xA1, 16), b = repete(0xB2, 15), c = repete(0xC3, 16);
  const Octets encode = encoder_canonique({ChampCanonique::liste(
      {{ChampCanonique::octets(a)}, {ChampCanonique::octets(b)}, {ChampCanonique::octets(c)}})});
  const auto ids = decoder_liste_identifiants(encode);
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(Octets(ids[0].begin(), ids[0].end()), a);
  EXPECT_EQ(Octets(ids[1].begin(), ids[1].end()), c);

  // A length prefix one byte short of the input, or one byte over, gives nothing.
  Octets court = encode;
  court[3] -= 1;
  EXPECT_TRUE(decoder_liste_identifiants(court).empty());
  Octets long_ = encode;
  long_.push_back(0);
  EXPECT_TRUE(decoder_liste_identifiants(long_).empty());
  EXPECT_TRUE(decoder_liste_identifiants(Octets{0, 0}).empty());
  // Entries of two fields are not a list of identifiers.
  EXPECT_TRUE(decoder_liste_identifiants(champ(liste_de(1, 1, 2))).empty());
}

TEST(DecodageCanonique, AllerRetourDUnEnregistrement) {
  const Octets id = repete(7, 16);
  const Octets encode = encoder_canonique(
      {ChampCanonique::texte("zerval1-x"), ChampCanonique::octets(id), ChampCanonique::entier(42),
       ChampCanonique::liste({{ChampCanonique::octets(id)}})});
  auto champs = decoder_canonique(encode, 4);
  ASSERT_TRUE(champs.has_value());
  EXPECT_EQ(std::string((*champs)[0].begin(), (*champs)[0].end()), "zerval1-x");
  EXPECT_EQ(lire_entier_canonique((*champs)[2]), 42u);
  EXPECT_FALSE(lire_entier_canonique((*champs)[1]).has_value());
  auto liste = decoder_liste_canonique((*champs)[3], 1);
  ASSERT_TRUE(liste.has_value());
  EXPECT_EQ(Octets((*liste)[0][0].begin(), (*liste)[0][0].end()), id);
}

}  // namespace
}  // namespace orvath::protocole
