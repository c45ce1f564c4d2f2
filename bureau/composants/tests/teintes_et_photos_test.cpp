// Person tints and their cache, the desktop's "avatar.index" answer,
// initials, the light-text choice, photo sizes, the photo lookup through
// the bridge and the photo cache (whole-text key, byte bound, freed tiles).
#include <gtest/gtest.h>
#include <zlib.h>

#include "bureau/composants/avatar.hpp"
#include "bureau/composants/image_de_photo.hpp"
#include "bureau/composants/personnes.hpp"
#include "bureau/coeur/image_reduite.hpp"
#include "bureau/composants/tests/composants_essai.hpp"
#include "bureau/hote/teintes.hpp"
#include "cadriciel/plateforme/essai/plateforme_essai.hpp"
#include "donnees/foundation_json/base64.hpp"

namespace orvath::composants {
namespace {

using donnees::ValeurRequete;

TEST(Teintes, ParIdentifiant) {
  struct Cas {
    const char* identifiant;
    std::uint32_t teinte;
  };
  const Cas cas[] = {
      {"", 0xFF9500},       // no bytes: index 0
      {"QQ==", 0x34C759},   // the byte 65: 65 mod 10 = 5
      {"A", 0x34C759},      // not Base64: its own byte 65
      {"QQ", 0x34C759},     // padding dropped: URL-safe without padding
      {"_w", bureau::palette_des_teintes[255 % 10]},   // URL-safe alphabet: the byte 0xFF
      {"_w==", bureau::palette_des_teintes[255 % 10]}, // trailing "=" stripped first
      {"+w-", bureau::palette_des_teintes[bureau::index_d_avatar(std::span(
                  reinterpret_cast<const std::uint8_t*>("+w-"), 3))]},  // both alphabets: its own bytes
  };
  for (const Cas& c : cas) EXPECT_EQ(bureau::teinte_de_personne(c.identifiant), c.teinte) << c.identifiant;
}

TEST(Teintes, CacheVideAuDelaDe2000) {
  bureau::vider_les_index_d_avatars();
  for (int i = 0; i < 2001; ++i) bureau::lire_index_avatars("cle-" + std::to_string(i));
  EXPECT_EQ(bureau::index_d_avatars_en_cache(), 2001u);
  const std::string nouvelle = "la 2002e";
  EXPECT_EQ(bureau::lire_index_avatars(nouvelle),
            bureau::index_d_avatar(std::span(reinterpret_cast<const std::uint8_t*>(nouvelle.data()), nouvelle.size())));
  EXPECT_EQ(bureau::index_d_avatars_en_cache(), 1u);
  // Results do not change with the cache.
  EXPECT_EQ(bureau::lire_index_avatars(std::string_view("ab")), 5);
  EXPECT_EQ(bureau::lire_index_avatars(std::string_view("ab")), 5);
}

TEST(Teintes, ReponseAvatarIndex) {
  EXPECT_EQ(bureau::repondre_avatar_index(ValeurRequete::objet({{"octets", "QQ=="}})),
            ValeurRequete::objet({{"index", 5}}));
  EXPECT_EQ(bureau::repondre_avatar_index(ValeurRequete::objet({{"octets", ""}})), ValeurRequete::objet({{"index", 0}}));
  for (const ValeurRequete& mauvais :
       {ValeurRequete(3), ValeurRequete::objet(), ValeurRequete::objet({{"octets", 4}}),
        ValeurRequete::objet({{"octets", "QQ"}})}) {
    const ValeurRequete r = bureau::repondre_avatar_index(mauvais);
    ASSERT_NE(r.trouver("erreur"), nullptr);
    EXPECT_TRUE(r.trouver("erreur")->texte().starts_with("avatar.index : ")) << r.trouver("erreur")->texte();
  }
}

TEST(Initiales, DesEtiquettes) {
  struct Cas {
    const char* nom;
    const char* initiales;
  };
  const Cas cas[] = {{"Élodie Martin", "ÉM"},   {"élodie martin", ""}, {"  Zoé   Durand  ", "ZD"},
                     {"Anne Marie Claire", "AM"}, {"anne Marie", "M"},  {"", ""}};
  for (const Cas& c : cas) EXPECT_EQ(initiales(c.nom), c.initiales) << c.nom;
}

TEST(Initiales, DesAvatars) {
  struct Cas {
    const char* nom;
    const char* initiale;
  };
  const Cas cas[] = {{"@zoe", "Z"}, {"#42", "4"}, {"  !bob", "B"}, {"éloïse", "É"}, {"...", "?"},
                     {"", "?"},    {"ßeta", "SS"}, {"@#@ ", "?"}};
  for (const Cas& c : cas) EXPECT_EQ(initiale_d_avatar(c.nom), c.initiale) << c.nom;
}

TEST(Personnes, EncreClaireEtTaillesDePhotos) {
  EXPECT_TRUE(luminance_relative(0x000000));
  EXPECT_FALSE(luminance_relative(0xFFFFFF));
  EXPECT_TRUE(luminance_relative(0x5856D6));
  EXPECT_EQ(taille_de_photo(36, 1), 64u);
  EXPECT_EQ(taille_de_photo(36, 2), 96u);
  EXPECT_EQ(taille_de_photo(4, 1), 32u);
  EXPECT_EQ(taille_de_photo(900, 2), 1024u);
  EXPECT_FLOAT_EQ(cote_de_la_presence(20), 11);
  EXPECT_FLOAT_EQ(cote_de_la_presence(60), 20.4f);
}

// A PNG of one colour, as a photo text; with a comment chunk of 60 bytes
// before its end, two photos of the same size share their last 48 bytes
// of text as well as their first.
std::string photo(std::uint32_t cote, std::uint8_t rouge, bool commentaire = false) {
  bureau::images::Image i{cote, cote, 3, std::vector<std::uint8_t>(std::size_t{cote} * cote * 3, 0)};
  for (std::size_t p = 0; p < i.pixels.size(); p += 3) i.pixels[p] = rouge;
  auto png = *bureau::images::encoder_png(i);
  if (commentaire) {
    const auto bloc = [](std::size_t longueur) {
      std::vector<std::uint8_t> b = {0, 0, 0, static_cast<std::uint8_t>(longueur), 't', 'E', 'X', 't'};
      const std::string texte = std::string("Comment") + '\0' + std::string(longueur - 8, 'x');
      b.insert(b.end(), texte.begin(), texte.end());
      const auto crc = static_cast<std::uint32_t>(::crc32(0, b.data() + 4, static_cast<uInt>(longueur + 4)));
      for (int d = 24; d >= 0; d -= 8) b.push_back(static_cast<std::uint8_t>(crc >> d));
      return b;
    };
    // A first comment evens the length (so both texts' Base64 ends line
    // up), a fixed second one makes the ends.
    const std::size_t reste = (png.size() + 20 + 72) % 3;
    const auto egal = bloc(8 + (3 - reste) % 3), fin = bloc(60);
    png.insert(png.end() - 12, egal.begin(), egal.end());
    png.insert(png.end() - 12, fin.begin(), fin.end());
  }
  return "data:image/png;base64," + donnees::encoder_base64(png);
}

TEST(CacheDePhotos, CleSurToutLeTexte) {
  vider_le_cache_de_photos();
  // Two photos of one person whose texts share their first and last 48
  // bytes: the newer one is never taken for the older.
  const std::string a = photo(40, 10, true), b = photo(40, 200, true);
  ASSERT_EQ(a.substr(0, 48), b.substr(0, 48));
  ASSERT_EQ(a.substr(a.size() - 48), b.substr(b.size() - 48));
  const auto ia = image_de_photo("p1", a);
  const auto ib = image_de_photo("p1", b);
  ASSERT_TRUE(ia && ib);
  EXPECT_NE(ia, ib);
  EXPECT_EQ(ib->octets()[2], 200);  // red, in blue-green-red-alpha order
  EXPECT_EQ(etat_du_cache_de_photos().entrees, 1u) << "the person's older photo is replaced";
  EXPECT_EQ(image_de_photo("p1", b), ib);
  EXPECT_EQ(image_de_photo("p1", std::nullopt), nullptr);
  EXPECT_EQ(image_de_photo("p2", "pas une photo"), nullptr);
  EXPECT_EQ(image_de_photo("p2", "pas une photo"), nullptr);
}

TEST(CacheDePhotos, BorneEnOctetsEtTuilesLiberees) {
  vider_le_cache_de_photos();
  borner_le_cache_de_photos(3 * 64 * 64 * 4);
  std::weak_ptr<const cadriciel::cadre::ImageDeRendu> premiere;
  for (int i = 0; i < 5; ++i) {
    auto image = image_de_photo("p" + std::to_string(i), photo(64, static_cast<std::uint8_t>(i)));
    ASSERT_TRUE(image);
    if (i == 0) premiere = image;
  }
  EXPECT_EQ(etat_du_cache_de_photos().entrees, 3u);
  EXPECT_LE(etat_du_cache_de_photos().octets, 3u * 64 * 64 * 4);
  // The evicted picture is gone once nobody holds it: its tile goes with it.
  EXPECT_TRUE(premiere.expired());
  // Large photos are kept at 1024 pixels at most.
  borner_le_cache_de_photos(octets_de_photos_au_plus);
  auto grande = image_de_photo("grande", photo(1500, 1));
  ASSERT_TRUE(grande);
  EXPECT_EQ(grande->largeur(), 1024u);
  vider_le_cache_de_photos();
}

TEST(CacheDePhotos, TailleDemandeeParLaBoite) {
  vider_le_cache_de_photos();
  const auto grande = image_de_photo("t", photo(300, 90));
  ASSERT_TRUE(grande);
  const auto a64 = photo_a_la_taille(grande, 64);
  ASSERT_TRUE(a64);
  EXPECT_EQ(a64->largeur(), 64u);
  EXPECT_EQ(a64->octets()[2], 90) << "the channels keep their order";
  EXPECT_EQ(photo_a_la_taille(grande, 64), a64) << "kept while its picture lives";
  EXPECT_EQ(photo_a_la_taille(grande, 512), grande) << "never enlarged";
  vider_le_cache_de_photos();
}

TEST(CacheDePhotos, PhotoDUnePersonneParLePont) {
  vider_le_cache_de_photos();
  auto p = cadriciel::plateforme::essai::PlateformeEssai::creer();
  ASSERT_TRUE(p);
  cadriciel::cadre::Application app(**p);
  auto pont = std::make_shared<essai::PontEnTable>();
  pont->reponses[essai::PontEnTable::cle("messages.personne", ValeurRequete::objet({{"id", "avec"}}))] =
      ValeurRequete::objet({{"nom", "Zoé"}, {"photo", photo(32, 5)}});
  pont->reponses[essai::PontEnTable::cle("messages.personne", ValeurRequete::objet({{"id", "sans"}}))] =
      ValeurRequete::objet({{"nom", "Léo"}});
  modeles::Modeles m;
  m.pont = pont;
  app.fixer_global(m);
  EXPECT_TRUE(photo_de_personne(app, "avec"));
  EXPECT_FALSE(photo_de_personne(app, "sans"));
  const auto demandes = pont->demandes.size();
  EXPECT_FALSE(photo_de_personne(app, ""));
  EXPECT_EQ(pont->demandes.size(), demandes) << "an empty identifier asks nothing";
}

}  // namespace
}  // namespace orvath::composants

#include "bureau/composants/banniere.hpp"

namespace orvath::composants {
namespace {

TEST(ImagesDeBanniere, DecodeesUneFoisEtEtiquetees) {
  ImagesDeBanniere cache;
  const std::string png = donnees::encoder_base64(std::vector<std::uint8_t>{0x89, 0x50, 1, 2});
  const auto a = cache.image_de_banniere(png);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->format, FormatDImageEncodee::png);
  EXPECT_EQ(cache.image_de_banniere(png), a) << "decoded once";
  EXPECT_EQ(cache.image_de_banniere(donnees::encoder_base64(std::vector<std::uint8_t>{0x89}))->format,
            FormatDImageEncodee::jpeg);
  EXPECT_EQ(cache.image_de_banniere(donnees::encoder_base64(std::vector<std::uint8_t>{0xFF, 0xD8}))->format,
            FormatDImageEncodee::jpeg);
  EXPECT_FALSE(cache.image_de_banniere("pas du base64 !"));
  EXPECT_EQ(cache.taille(), 3u) << "a text that does not decode is not cached";
}

}  // namespace
}  // namespace orvath::composants
