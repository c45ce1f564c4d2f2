// The framework's paint facilities drawn through the scene translator,
// each equal to its committed reference image: gradients, inset shadows,
// filled and stroked paths, pictures with rounded corners and cut-outs,
// coverage pictures in a colour; and the tiles of dropped pictures freed.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "cadriciel/cadre/scene/chemin.hpp"
#include "cadriciel/cadre/scene/image.hpp"
#include "kit/correctifs/rendu_gpu/tests/soutien/hors_ecran.hpp"
#include "tests/soutien/chemins.hpp"

namespace orvath::kit::rendu_gpu {
namespace {

namespace cadre = cadriciel::cadre;
using cadre::Bornes;
using cadre::Couleur;

constexpr std::uint32_t L = 96, H = 64;
const Bornes partout{0, 0, 1000, 1000};

cadre::Quadrilatere quad(Bornes b, Couleur c, cadre::Coins r = {}) {
  cadre::Quadrilatere q;
  q.bornes = b;
  q.masque = partout;
  q.fond = c;
  q.rayons = r;
  return q;
}

cadre::Degrade degrade(float angle, Couleur a, float pa, Couleur b, float pb,
                       cadre::Degrade::Espace e = cadre::Degrade::Espace::srgb) {
  cadre::Degrade d;
  d.angle = angle;
  d.arrets[0] = {a, pa};
  d.arrets[1] = {b, pb};
  d.espace = e;
  return d;
}

// A checker of 4 × 4 squares, with a red-to-blue ramp in its colours.
std::shared_ptr<const cadre::ImageDeRendu> damier(std::uint32_t n) {
  std::vector<std::uint8_t> o(n * n * 4);
  for (std::uint32_t y = 0; y < n; ++y)
    for (std::uint32_t x = 0; x < n; ++x) {
      const bool clair = ((x / 4) + (y / 4)) % 2 == 0;
      std::uint8_t* p = &o[(y * n + x) * 4];
      p[0] = static_cast<std::uint8_t>(x * 255 / (n - 1));  // blue
      p[1] = clair ? 220 : 40;
      p[2] = static_cast<std::uint8_t>(255 - x * 255 / (n - 1));  // red
      p[3] = 255;
    }
  return cadre::ImageDeRendu::creer(n, n, cadre::FormatDImage::bgra8, std::move(o));
}

class FacilitesDuCadre : public essai::RenduHorsEcran {
 protected:
  void comparer(const cadre::Scene& scene, const std::string& nom) {
    auto image = dessiner(scene, L, H);
    ASSERT_TRUE(image.has_value());
    EXPECT_TRUE(cadriciel::gpu::essai::egale_reference(
        *image, orvath::essais::racine() + "/kit/correctifs/rendu_gpu/tests/references/" + nom + ".png"));
  }
};

TEST_F(FacilitesDuCadre, Degrades) {
  cadre::Scene s;
  s.ajouter(quad({0, 0, 96, 64}, Couleur::rgb(0x202020)));
  auto a = quad({4, 4, 40, 24}, {}, {6, 6, 6, 6});
  a.degrade = degrade(90, Couleur::rgb(0xff0000), 0, Couleur::rgb(0x0000ff), 1);
  s.ajouter(a);
  auto b = quad({52, 4, 40, 24}, {});
  b.degrade = degrade(90, Couleur::rgb(0xff0000), 0, Couleur::rgb(0x0000ff), 1, cadre::Degrade::Espace::oklab);
  s.ajouter(b);
  // Top to bottom, white fading out between 20 % and 60 %, over a green box.
  s.ajouter(quad({4, 34, 88, 26}, Couleur::rgb(0x208040)));
  auto c = quad({4, 34, 88, 26}, {}, {12, 12, 12, 12});
  c.degrade = degrade(180, Couleur{1, 1, 1, 0.9f}, 0.2f, Couleur{1, 1, 1, 0}, 0.6f);
  s.ajouter(c);
  comparer(s, "cadre-degrades");
}

TEST_F(FacilitesDuCadre, OmbresExterieuresEtInterieures) {
  cadre::Scene s;
  s.ajouter(quad({0, 0, 96, 64}, Couleur::rgb(0xf0f0f0)));
  cadre::Ombre dehors;
  dehors.bornes = Bornes{8, 8, 32, 40}.decalee(0, 4).agrandie(-2);
  dehors.masque = partout;
  dehors.couleur = Couleur{0, 0, 0, 0.5f};
  dehors.rayons = {8, 8, 8, 8};
  dehors.flou = 4;
  s.ajouter(dehors);
  s.ajouter(quad({8, 8, 32, 40}, Couleur::rgb(0xffffff), {8, 8, 8, 8}));
  s.ajouter(quad({52, 8, 36, 40}, Couleur::rgb(0xffffff), {10, 10, 10, 10}));
  cadre::Ombre dedans;
  dedans.bornes = Bornes{52, 8, 36, 40}.decalee(3, 3).agrandie(-1);
  dedans.masque = partout;
  dedans.couleur = Couleur{0.1f, 0.2f, 0.6f, 0.8f};
  dedans.rayons = {10, 10, 10, 10};
  dedans.flou = 3;
  dedans.interieure = true;
  dedans.bornes_element = {52, 8, 36, 40};
  dedans.rayons_element = {10, 10, 10, 10};
  s.ajouter(dedans);
  comparer(s, "cadre-ombres");
}

TEST_F(FacilitesDuCadre, CheminsRemplisEtTraces) {
  cadre::Scene s;
  s.ajouter(quad({0, 0, 96, 64}, Couleur::rgb(0x181c24)));
  // A star drawn in one stroke: the non-zero rule fills its centre.
  cadre::Chemin etoile;
  etoile.aller({20, 4}).ligne({30, 34}).ligne({4, 16}).ligne({36, 16}).ligne({10, 34}).fermer();
  cadre::Trace t;
  t.contours = etoile.remplissage();
  t.bornes = cadre::bornes_des_contours(t.contours);
  t.masque = partout;
  t.couleur = Couleur::rgb(0xf0c040);
  s.ajouter(t);
  // A stroke 3 px wide: a sharp corner bevelled past the mitre limit, a
  // square one mitred, and quarter arcs, under a top-to-bottom gradient.
  cadre::Chemin trait;
  trait.aller({46, 8}).ligne({90, 12}).ligne({50, 16}).ligne({50, 30}).ligne({60, 30});
  trait.arc({70, 30}, 10, 180, 360, 0.1f).arc({70, 44}, 10, 0, 90, 0.1f);
  auto contours = trait.contourner(3, 4);
  ASSERT_TRUE(contours);
  cadre::Trace u;
  u.contours = *contours;
  u.bornes = cadre::bornes_des_contours(u.contours);
  u.masque = partout;
  u.degrade = degrade(180, Couleur::rgb(0x40c0ff), 0, Couleur::rgb(0xff4080), 1);
  s.ajouter(u);
  // A closed rounded outline 1 px wide, as glass rims are drawn.
  cadre::Chemin anneau;
  anneau.aller({4.5f, 52}).ligne({4.5f, 44}).arc({10.5f, 44}, 6, 180, 270, 0.1f).ligne({34, 38.5f});
  auto fin = anneau.contourner(1, 4);
  ASSERT_TRUE(fin);
  cadre::Trace v;
  v.contours = *fin;
  v.bornes = cadre::bornes_des_contours(v.contours);
  v.masque = partout;
  v.couleur = Couleur::rgb(0xffffff);
  s.ajouter(v);
  // Nothing to stroke: none.
  cadre::Chemin point;
  point.aller({1, 1}).ligne({1, 1});
  EXPECT_FALSE(point.contourner(1, 4));
  comparer(s, "cadre-chemins");
}

TEST_F(FacilitesDuCadre, ImagesAvecCoinsDecoupesEtMasques) {
  cadre::Scene s;
  s.ajouter(quad({0, 0, 96, 64}, Couleur::rgb(0x303030)));
  const auto image = damier(16);
  // Stretched over 28 × 28 with rounded corners.
  cadre::Image a;
  a.bornes = {4, 4, 28, 28};
  a.masque = partout;
  a.rayons = {10, 10, 10, 10};
  a.image = image;
  s.ajouter(a);
  // One picture over the right part, two rounded cut-outs side by side:
  // the pattern runs on across them.
  for (float x : {38.0f, 66.0f}) {
    cadre::Image b;
    b.bornes = {38, 4, 54, 56};
    b.masque = partout;
    b.rayons = {8, 8, 8, 8};
    b.decoupe = Bornes{x, 8, 26, 48};
    b.image = image;
    s.ajouter(b);
  }
  // A coverage picture (a ring) drawn in a colour.
  std::vector<std::uint8_t> anneau(20 * 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const float d = std::hypot(x - 9.5f, y - 9.5f);
      anneau[y * 20 + x] = d > 5 && d < 9 ? 255 : 0;
    }
  cadre::Image c;
  c.bornes = {8, 38, 20, 20};
  c.masque = partout;
  c.image = cadre::ImageDeRendu::creer(20, 20, cadre::FormatDImage::alpha8, std::move(anneau));
  c.couleur = Couleur::rgb(0x40e070);
  s.ajouter(c);
  comparer(s, "cadre-images");
}

TEST_F(FacilitesDuCadre, LesTuilesDesImagesAbandonneesSontLiberees) {
  cadre::Scene vide;
  (void)traducteur_->traduire(vide, 1);
  const std::size_t au_depart = atlas_->nombre_de_tuiles();
  for (int tour = 0; tour < 200; ++tour) {
    cadre::Scene s;
    cadre::Image i;
    i.bornes = {0, 0, 96, 64};
    i.masque = partout;
    i.image = damier(64);
    s.ajouter(i);
    (void)traducteur_->traduire(s, 1);
    EXPECT_EQ(atlas_->nombre_de_tuiles(), au_depart + 1);
  }
  (void)traducteur_->traduire(vide, 1);
  EXPECT_EQ(atlas_->nombre_de_tuiles(), au_depart);
  EXPECT_LE(atlas_->nombre_de_textures(TextureKind::Polychrome), 1u);
  // A refused picture: empty, or bytes that do not fill it.
  EXPECT_EQ(cadre::ImageDeRendu::creer(0, 4, cadre::FormatDImage::bgra8, {}), nullptr);
  EXPECT_EQ(cadre::ImageDeRendu::creer(2, 2, cadre::FormatDImage::bgra8, std::vector<std::uint8_t>(15)), nullptr);
}

}  // namespace
}  // namespace orvath::kit::rendu_gpu
