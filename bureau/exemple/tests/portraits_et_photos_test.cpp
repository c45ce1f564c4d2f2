// The painted sample pictures: portraits of the cast (their cache, their
// pixels once decoded) and the sample photos (their sizes, pixels, cache and
// files in the private folder).

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "bureau/coeur/image_reduite.hpp"
#include "bureau/exemple/dossier_exemple.hpp"
#include "bureau/exemple/personnes.hpp"
#include "bureau/exemple/photos.hpp"
#include "bureau/tests/outils_essai.hpp"
#include "donnees/fichiers.hpp"

namespace orvath::bureau::exemple {
namespace {

images::Image decoder(const ImagePartagee& png) {
  EXPECT_TRUE(png);
  auto image = images::decoder(*png);
  EXPECT_TRUE(image);
  return image ? *image : images::Image{};
}

std::array<std::uint8_t, 4> pixel(const images::Image& image, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * image.largeur + x) * image.canaux];
  return {p[0], p[1], p[2], image.canaux == 4 ? p[3] : std::uint8_t{255}};
}

TEST(PortraitsExemple, UnVisageParPrenomDeLaDistribution) {
  const ImagePartagee maelle = personne_exemple("Maëlle Perrin");
  ASSERT_TRUE(maelle);
  EXPECT_EQ(personne_exemple("Maëlle"), maelle) << "the same cached bytes";
  EXPECT_EQ(personne_exemple("  Maëlle"), maelle);
  EXPECT_EQ(personne_exemple("\u00A0Maëlle\tPerrin"), maelle) << "Unicode white space";
  for (std::string_view sans : {"maëlle", "Yann", "Lou", "Noé", "", "   ", "Maëlle-Perrin"}) {
    EXPECT_FALSE(personne_exemple(sans)) << sans;
  }
}

TEST(PortraitsExemple, LUtilisateurALeMemeVisageSousSesTroisNoms) {
  const auto vous = personne_exemple("Vous");
  const auto aurel = personne_exemple("Aurel");
  const auto aurelien = personne_exemple("Aurélien");
  EXPECT_NE(vous, aurel) << "three keys";
  EXPECT_NE(aurel, aurelien);
  EXPECT_EQ(decoder(vous).pixels, decoder(aurel).pixels);
  EXPECT_EQ(decoder(aurel).pixels, decoder(aurelien).pixels);
}

TEST(PortraitsExemple, PixelsDecodes) {
  const images::Image odile = decoder(personne_exemple("Odile Vasseur"));
  ASSERT_EQ(odile.largeur, 192u);
  ASSERT_EQ(odile.hauteur, 192u);
  EXPECT_EQ(odile.pixels, *pixels_du_portrait("Odile")) << "the decoded pixels are the painted ones";
  EXPECT_EQ(pixel(odile, 0, 0), (std::array<std::uint8_t, 4>{0xF6, 0xB3, 0x8E, 255})) << "the light colour";
  // The figure is the dark colour lightened a little: far darker than the
  // background around it.
  const auto fond = pixel(odile, 20, 120);
  for (const auto& [x, y] : {std::pair{96u, 77u}, std::pair{96u, 120u}}) {
    const auto p = pixel(odile, x, y);
    EXPECT_LT(p[0] + p[1] + p[2], 300) << x << "," << y;
    EXPECT_LT(p[0], fond[0]);
  }
  // Background at (20, 120): t = 0.1 u + 0.9 v between light and middle.
  const float u = 20.0f / 192, v = 120.0f / 192, t = 0.1f * u + 0.9f * v;
  EXPECT_EQ(fond[0], static_cast<std::uint8_t>(0xF6 + t * (0xE0 - 0xF6)));
  EXPECT_EQ(fond[3], 255);
}

TEST(PortraitsExemple, DeuxFilsPeignentUnSeulVisage) {
  ImagePartagee a, b;
  std::thread premier([&] { a = personne_exemple("Salomé"); });
  std::thread second([&] { b = personne_exemple("Salomé Lefort"); });
  premier.join();
  second.join();
  EXPECT_EQ(a, b);
}

TEST(OccupantsVocaux, QuatreDansLeSalon) {
  const auto o = occupants_vocaux_exemple();
  ASSERT_EQ(o.size(), 4u);
  EXPECT_EQ(o[0].nom, "Odile");
  EXPECT_EQ(o[0].identifiant, "ex-odile");
  EXPECT_TRUE(o[0].camera && o[0].parle && o[0].partage_ecran);
  EXPECT_FALSE(o[0].micro_coupe || o[0].est_moi || o[0].casque_coupe);
  EXPECT_TRUE(o[0].portrait);
  EXPECT_EQ(o[1].identifiant, "ex-yann");
  EXPECT_TRUE(o[1].micro_coupe);
  EXPECT_FALSE(o[1].portrait);
  EXPECT_TRUE(o[2].camera && o[2].portrait);
  EXPECT_EQ(o[3].identifiant, "ex-noe");
  EXPECT_TRUE(o[3].micro_coupe && o[3].casque_coupe);
}

TEST(PhotosExemple, Tailles) {
  const std::tuple<std::uint32_t, std::uint32_t, std::uint32_t> cas[] = {
      {9, 16, 640}, {16, 9, 270}, {3, 1, 160}, {10, 1, 120}, {0, 0, 480}, {3, 4, 640}, {1, 1, 480}};
  for (const auto& [l, h, attendu] : cas) {
    EXPECT_EQ(taille_de_photo(l, h), (std::pair<std::uint32_t, std::uint32_t>{480, attendu})) << l << "x" << h;
  }
}

TEST(PhotosExemple, SoleilEtCielDecodes) {
  const ImagePartagee png = photo_exemple(0x4A7FB5, 1, 1);
  EXPECT_EQ(photo_exemple(0x4A7FB5, 1, 1), png) << "painted once";
  const images::Image photo = decoder(png);
  ASSERT_EQ(photo.largeur, 480u);
  ASSERT_EQ(photo.hauteur, 480u);
  EXPECT_EQ(photo.pixels, peindre_photo(0x4A7FB5, 1, 1));
  EXPECT_EQ(pixel(photo, 355, 96), (std::array<std::uint8_t, 4>{255, 236, 180, 255})) << "the sun";
  // The sky top T: each channel c + 0.25 (255 - c).
  const auto t = [](int c) { return static_cast<std::uint8_t>(c + 0.25f * (255 - c)); };
  const auto haut = pixel(photo, 0, 0);
  EXPECT_NEAR(haut[0], t(0x4A), 1);
  EXPECT_NEAR(haut[1], t(0x7F), 1);
  EXPECT_NEAR(haut[2], t(0xB5), 1);
}

class FichiersDePhotos : public ::testing::Test {
 protected:
  EnvironnementDInstance environnement() const {
    EnvironnementDInstance e;
    e.xdg_runtime_dir = (dossier / "run").string();
    e.temporaire = dossier / "tmp";
    e.utilisateur = ::getuid();
    return e;
  }
  void SetUp() override {
    std::filesystem::create_directories(dossier / "run");
    std::filesystem::create_directories(dossier / "tmp");
  }
  essai::DossierTemporaire dossier;
};

TEST_F(FichiersDePhotos, EcriteUneFoisDansLeDossierPrive) {
  const mode_t ancien = ::umask(0);
  auto chemin = fichier_photo_exemple(0x4A7FB5, 9, 16, environnement());
  ::umask(ancien);
  ASSERT_TRUE(chemin);
  EXPECT_EQ(*chemin, dossier / "run/orvath-exemple/expressions/photo-4a7fb5-9x16.png");
  EXPECT_EQ(essai::mode_de(dossier / "run/orvath-exemple"), 0700u) << "whatever the umask";
  EXPECT_EQ(essai::mode_de(dossier / "run/orvath-exemple/expressions"), 0700u);
  const auto photo = images::decoder(*donnees::lire_octets_fichier(*chemin));
  ASSERT_TRUE(photo);
  EXPECT_EQ(photo->hauteur, 640u);
  const auto avant = donnees::lire_horodatage(*chemin);
  EXPECT_EQ(fichier_photo_exemple(0x4A7FB5, 9, 16, environnement()), chemin);
  EXPECT_EQ(donnees::lire_horodatage(*chemin), avant) << "found, not rewritten";

  // Without XDG_RUNTIME_DIR: a folder of this user in the temporary folder.
  EnvironnementDInstance sans = environnement();
  sans.xdg_runtime_dir.reset();
  auto autre = fichier_photo_exemple(0xD9C7A3, 3, 4, sans);
  ASSERT_TRUE(autre);
  EXPECT_EQ(autre->parent_path().parent_path(), dossier / ("tmp/orvath-exemple-" + std::to_string(::getuid())));
}

TEST_F(FichiersDePhotos, UnLienPlanteNEstPasSuivi) {
  const auto expressions = dossier / "run/orvath-exemple/expressions";
  std::filesystem::create_directories(expressions);
  std::filesystem::permissions(dossier / "run/orvath-exemple", std::filesystem::perms(0700));
  std::filesystem::permissions(expressions, std::filesystem::perms(0700));
  const auto cible = dossier / "cible";
  essai::ecrire_fichier(cible, "à garder");
  std::filesystem::create_symlink(cible, expressions / "photo-4a7fb5-16x9.png");
  auto chemin = fichier_photo_exemple(0x4A7FB5, 16, 9, environnement());
  ASSERT_TRUE(chemin);
  EXPECT_FALSE(std::filesystem::is_symlink(*chemin)) << "the link itself was replaced";
  EXPECT_EQ(essai::lire_fichier(cible), "à garder");
  EXPECT_TRUE(images::decoder(*donnees::lire_octets_fichier(*chemin)));

  // A linked or shared folder is refused: no photo rather than one elsewhere.
  std::filesystem::remove_all(dossier / "run/orvath-exemple");
  std::filesystem::create_directories(dossier / "ailleurs");
  std::filesystem::create_directory_symlink(dossier / "ailleurs", dossier / "run/orvath-exemple");
  EXPECT_FALSE(fichier_photo_exemple(0x123456, 1, 1, environnement()));
  std::filesystem::remove(dossier / "run/orvath-exemple");
  std::filesystem::create_directories(dossier / "run/orvath-exemple");
  std::filesystem::permissions(dossier / "run/orvath-exemple", std::filesystem::perms(0755));
  EXPECT_FALSE(fichier_photo_exemple(0x123456, 1, 1, environnement()));
  EXPECT_TRUE(std::filesystem::is_empty(dossier / "ailleurs"));
}

TEST_F(FichiersDePhotos, LeTemporaireDUnEcrivainTueNeBloquePas) {
  auto expressions = sous_dossier_exemple("expressions", environnement());
  ASSERT_TRUE(expressions);
  // What a writer killed half-way leaves: a temporary name of its own, and
  // a half-written file under the name the former version used.
  essai::ecrire_fichier(*expressions / ".photo-112233-1x1.png.99999-0123456789abcdef.tmp", "moitié");
  essai::ecrire_fichier(*expressions / "photo-112233-1x1.partiel", "moitié");
  auto chemin = fichier_photo_exemple(0x112233, 1, 1, environnement());
  ASSERT_TRUE(chemin);
  EXPECT_TRUE(images::decoder(*donnees::lire_octets_fichier(*chemin)));
}

TEST_F(FichiersDePhotos, RetraitSeulementDansLeDepot) {
  auto depot = dossier_de_depot(environnement());
  ASSERT_TRUE(depot);
  std::filesystem::create_directories(*depot / "sous");
  const auto dehors = dossier / "dehors.m4a";
  essai::ecrire_fichier(dehors, "x");
  const auto cible = dossier / "cible.m4a";
  essai::ecrire_fichier(cible, "x");
  std::filesystem::create_symlink(cible, *depot / "lien.m4a");
  std::filesystem::create_directory_symlink(dossier.chemin(), *depot / "dossier-lie");
  for (const char* nom : {"a.m4a", "sous/b.m4a"}) essai::ecrire_fichier(*depot / nom, "x");

  struct Cas {
    std::string chemin;
    bool retire;
  };
  const std::string d = depot->string();
  const Cas cas[] = {
      {d + "/a.m4a", true},
      {d + "/sous/b.m4a", true},
      {d + "/sous/../lien.m4a", true},
      {d + "/a.m4a", false},  // already gone
      {dehors.string(), false},
      {d + "/../../../dehors.m4a", false},
      {d + "/..", false},
      {d + "/.", false},
      {d + "/sous", false},  // a folder
      {d + "/dossier-lie/dehors.m4a", false},
      {"", false},
      {"dehors.m4a", false},
      {d, false},
  };
  for (const Cas& c : cas) EXPECT_EQ(retirer_du_depot(c.chemin, *depot), c.retire) << c.chemin;
  EXPECT_TRUE(std::filesystem::exists(dehors));
  EXPECT_TRUE(std::filesystem::exists(cible)) << "the link went, not its target";
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(*depot / "lien.m4a")));
  EXPECT_TRUE(std::filesystem::is_directory(*depot / "sous"));
}

}  // namespace
}  // namespace orvath::bureau::exemple
