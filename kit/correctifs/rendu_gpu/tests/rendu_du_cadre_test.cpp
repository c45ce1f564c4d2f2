// The framework's scenes drawn by the GPU renderer: primitives keep their
// painting order, geometry and colours reach the pixels at the window's
// scale, text lines become glyph sprites clipped to their mask, and lines
// are broken with the text system's own widths. Offscreen on Vulkan with
// the validation layer on.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "cadriciel/gpu/tests/soutien/image_essai.hpp"
#include "cadriciel/gpu/tests/soutien/vulkan_essai.hpp"
#include "kit/correctifs/rendu_gpu/gpu_renderer.hpp"
#include "kit/correctifs/rendu_gpu/peripherique_gpu.hpp"
#include "kit/correctifs/rendu_gpu/rendu_du_cadre.hpp"
#include "kit/correctifs/rendu_gpu/tests/soutien/hors_ecran.hpp"
#include "kit/correctifs/rendu_gpu/texte/tests/soutien/polices_d_essai.hpp"
#include "tests/soutien/absent.hpp"

namespace orvath::kit::rendu_gpu {
namespace {

namespace cadre = cadriciel::cadre;
using cadriciel::gpu::essai::Image;
using testing::ElementsAre;

constexpr std::uint32_t largeur = 120, hauteur = 80;
const cadre::Bornes toute_la_toile{0, 0, 1000, 1000};

std::array<int, 4> pixel(const Image& i, std::uint32_t x, std::uint32_t y) {
  const std::size_t o = (std::size_t{y} * i.largeur + x) * 4;
  return {i.rgba[o], i.rgba[o + 1], i.rgba[o + 2], i.rgba[o + 3]};
}

bool sombre(const std::array<int, 4>& p) { return p[0] < 128 && p[1] < 128 && p[2] < 128; }

cadre::Quadrilatere quad(cadre::Bornes b, std::uint32_t rgb, cadre::Bornes masque = toute_la_toile) {
  cadre::Quadrilatere q;
  q.bornes = b;
  q.masque = masque;
  q.fond = cadre::Couleur::rgb(rgb);
  return q;
}

cadre::LigneDeTexte ligne(float x, float y, std::string texte, cadre::Bornes masque = toute_la_toile) {
  cadre::LigneDeTexte l;
  l.x = x;
  l.y = y;
  l.masque = masque;
  l.texte = std::move(texte);
  l.style.taille = 16;
  l.style.couleur = cadre::Couleur::rgb(0x000000);
  return l;
}

class RenduDuCadreHorsEcran : public essai::RenduHorsEcran {
 protected:
  std::optional<Image> dessiner(const cadre::Scene& scene, float echelle) {
    return RenduHorsEcran::dessiner(scene, largeur, hauteur, echelle);
  }
};

TEST_F(RenduDuCadreHorsEcran, LesLotsGardentLOrdreDePeintureEtLaGeometriePasseEnPixelsDeLAppareil) {
  cadre::Scene scene;
  scene.ajouter(quad({0, 0, 120, 80}, 0xffffff));
  cadre::Ombre ombre;
  ombre.bornes = {10, 10, 30, 20};
  ombre.masque = toute_la_toile;
  ombre.couleur = cadre::Couleur::rgba(0x00000080);
  ombre.rayons = {1, 2, 3, 4};
  ombre.flou = 3;
  scene.ajouter(ombre);
  auto bordee = quad({10, 10, 30, 20}, 0x3050a0);
  bordee.bordures = {1, 2, 3, 4};
  bordee.couleur_de_bordure = cadre::Couleur::rgb(0xff0000);
  bordee.rayons = {4, 4, 0, 0};
  scene.ajouter(bordee);
  scene.ajouter(ligne(12, 40, "Ab"));
  scene.ajouter(ligne(12, 60, "cd"));
  scene.ajouter(quad({50, 10, 20, 20}, 0x00ff00));
  // Nothing to draw: a transparent box without border, a box outside its mask.
  cadre::Quadrilatere invisible = quad({0, 0, 10, 10}, 0x123456);
  invisible.fond.a = 0;
  scene.ajouter(invisible);
  scene.ajouter(quad({90, 10, 10, 10}, 0x123456, {0, 0, 50, 50}));

  const Scene s = traducteur_->traduire(scene, 2);
  std::vector<PrimitiveKind> sortes;
  for (const auto& b : s.batches) sortes.push_back(b.kind);
  EXPECT_THAT(sortes, ElementsAre(PrimitiveKind::quads, PrimitiveKind::shadows, PrimitiveKind::quads,
                                  PrimitiveKind::monochrome_sprites, PrimitiveKind::quads));
  // Both lines' glyphs share one batch of one atlas texture.
  EXPECT_EQ(s.batches[3].start, 0u);
  EXPECT_EQ(s.batches[3].end, 4u);
  EXPECT_EQ(s.batches[2].start, 1u);
  EXPECT_EQ(s.batches[4].start, 2u);
  ASSERT_EQ(s.quads.size(), 3u);
  const Quad& q = s.quads[1];
  EXPECT_FLOAT_EQ(q.bounds.x, 20);
  EXPECT_FLOAT_EQ(q.bounds.width, 60);
  EXPECT_FLOAT_EQ(q.border_widths.top, 2);
  EXPECT_FLOAT_EQ(q.border_widths.right, 4);
  EXPECT_FLOAT_EQ(q.border_widths.bottom, 6);
  EXPECT_FLOAT_EQ(q.border_widths.left, 8);
  EXPECT_FLOAT_EQ(q.corner_radii.top_left, 8);
  EXPECT_FLOAT_EQ(q.corner_radii.bottom_left, 0);
  EXPECT_FLOAT_EQ(q.content_mask.width, 2000);
  ASSERT_EQ(s.shadows.size(), 1u);
  EXPECT_FLOAT_EQ(s.shadows[0].blur_radius, 6);
  EXPECT_FLOAT_EQ(s.shadows[0].corner_radii.bottom_left, 8);
  EXPECT_FLOAT_EQ(s.shadows[0].bounds.height, 40);
  // Glyph sprites sit at whole device pixels, in the order of the text.
  ASSERT_EQ(s.monochrome_sprites.size(), 4u);
  for (const auto& m : s.monochrome_sprites) {
    EXPECT_EQ(m.bounds.x, std::floor(m.bounds.x));
    EXPECT_EQ(m.bounds.y, std::floor(m.bounds.y));
  }
  EXPECT_LT(s.monochrome_sprites[0].bounds.x, s.monochrome_sprites[1].bounds.x);
  EXPECT_LT(s.monochrome_sprites[1].bounds.y, s.monochrome_sprites[2].bounds.y);
}

TEST_F(RenduDuCadreHorsEcran, LesCouleursEtLesBorduresArriventAuxPixelsALEchelleDeLaFenetre) {
  // Straight sRGB colours as the pixels show them, whatever their hue.
  const std::uint32_t couleurs[] = {0xff0000, 0x00ff00, 0x0000ff, 0x3050a0, 0xff8000, 0x808080, 0xa0306a, 0x20c0b0};
  cadre::Scene scene;
  scene.ajouter(quad({0, 0, 120, 80}, 0xffffff));
  for (std::size_t i = 0; i < std::size(couleurs); ++i)
    scene.ajouter(quad({static_cast<float>(i) * 14, 0, 12, 12}, couleurs[i]));
  auto bordee = quad({10, 30, 40, 30}, 0xffff00);
  bordee.bordures = {4, 4, 4, 4};
  bordee.couleur_de_bordure = cadre::Couleur::rgb(0x0000ff);
  scene.ajouter(bordee);
  // A box half outside its mask shows only its inside half.
  scene.ajouter(quad({60, 30, 40, 30}, 0xff0000, {0, 0, 80, 80}));

  const float echelle = 1.5f;
  auto image = dessiner(scene, echelle);
  ASSERT_TRUE(image.has_value());
  auto a = [&](float x, float y) {
    return pixel(*image, static_cast<std::uint32_t>(x * echelle), static_cast<std::uint32_t>(y * echelle));
  };
  for (std::size_t i = 0; i < std::size(couleurs); ++i) {
    const auto p = a(static_cast<float>(i) * 14 + 6, 6);
    const int attendu[] = {static_cast<int>(couleurs[i] >> 16), static_cast<int>((couleurs[i] >> 8) & 0xff),
                           static_cast<int>(couleurs[i] & 0xff)};
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], attendu[c], 1) << std::hex << couleurs[i] << " canal " << c;
  }
  EXPECT_THAT(a(30, 45), ElementsAre(255, 255, 0, 255));   // inside the border
  EXPECT_THAT(a(11, 45), ElementsAre(0, 0, 255, 255));     // in the left border, 4 logical pixels wide
  EXPECT_THAT(a(15, 45), ElementsAre(255, 255, 0, 255));   // just past it
  EXPECT_THAT(a(70, 45), ElementsAre(255, 0, 0, 255));
  EXPECT_THAT(a(90, 45), ElementsAre(255, 255, 255, 255));  // clipped away
}

TEST_F(RenduDuCadreHorsEcran, LeTexteEstDessineDansSaBoiteDeLigneEtCoupeASonMasque) {
  cadre::Scene scene;
  scene.ajouter(quad({0, 0, 120, 80}, 0xffffff));
  scene.ajouter(ligne(4, 4, "Hélo"));
  // The same text, its mask ending in the middle of it.
  scene.ajouter(ligne(4, 40, "Hélo", {0, 0, 20, 1000}));
  auto image = dessiner(scene, 1);
  ASSERT_TRUE(image.has_value());
  const auto police = traducteur_->police(ligne(0, 0, "").style);
  ASSERT_TRUE(police.has_value());
  const auto* mise = traducteur_->ligne("Hélo", *police, 16);
  ASSERT_NE(mise, nullptr);
  // Dark pixels only within the line box of the first line (16 × 1.3 high)
  // and the line's width; the second line stops at its mask.
  std::uint32_t gauche = largeur, droite = 0, haut = hauteur, bas = 0, au_dela_du_masque = 0, seconde = 0;
  for (std::uint32_t y = 0; y < hauteur; ++y) {
    for (std::uint32_t x = 0; x < largeur; ++x) {
      if (!sombre(pixel(*image, x, y))) continue;
      if (y < 36) {
        gauche = std::min(gauche, x);
        droite = std::max(droite, x);
        haut = std::min(haut, y);
        bas = std::max(bas, y);
      } else {
        ++seconde;
        if (x >= 20) ++au_dela_du_masque;
      }
    }
  }
  EXPECT_GE(gauche, 4u);
  EXPECT_LE(gauche, 6u);
  EXPECT_LE(static_cast<float>(droite), 4 + mise->largeur + 1);
  EXPECT_GT(static_cast<float>(droite), 4 + mise->largeur - 4);
  EXPECT_GE(haut, 4u);
  EXPECT_LT(bas, 4u + static_cast<std::uint32_t>(16 * 1.3f));
  EXPECT_GT(bas - haut, 9u);  // capitals and the descender-free x-height are drawn
  EXPECT_GT(seconde, 0u);
  EXPECT_EQ(au_dela_du_masque, 0u);
}

TEST_F(RenduDuCadreHorsEcran, LesEmojisDeviennentDesSpritesEnCouleurALOpaciteDuTexte) {
  cadre::Scene scene;
  auto l = ligne(4, 4, "ok \xF0\x9F\x8E\x89 ok");
  l.style.couleur = cadre::Couleur::rgba(0x00000080);
  scene.ajouter(l);
  const Scene s = traducteur_->traduire(scene, 1);
  if (s.polychrome_sprites.empty()) ORVATH_ABSENT() << "pas de police d'emoji en couleur installée";
  ASSERT_EQ(s.polychrome_sprites.size(), 1u);
  EXPECT_NEAR(s.polychrome_sprites[0].opacity, 128.0f / 255.0f, 1e-6f);
  // Text, emoji, text: three batches in the order of the line.
  std::vector<PrimitiveKind> sortes;
  for (const auto& b : s.batches) sortes.push_back(b.kind);
  EXPECT_THAT(sortes, ElementsAre(PrimitiveKind::monochrome_sprites, PrimitiveKind::polychrome_sprites,
                                  PrimitiveKind::monochrome_sprites));
  EXPECT_EQ(s.batches[1].texture_id.kind, static_cast<std::uint32_t>(TextureKind::Polychrome));
}

// ---- line breaking

class CoupureDesLignes : public testing::Test {
 protected:
  void SetUp() override {
    texte_ = essai::systeme_avec_plex();
    if (!texte_) ORVATH_ABSENT() << "polices IBM Plex absentes : lancer scripts/installer-outils";
    traducteur_ = std::make_unique<TraducteurDeScene>(texte_, nullptr);
    style_.taille = 14;
  }
  std::vector<cadre::Coupure> couper(std::string_view t, std::optional<float> l) {
    return couper_en_lignes(*traducteur_, t, style_, l);
  }
  float largeur_de(std::string_view t) {
    return t.empty() ? 0 : traducteur_->ligne(t, *traducteur_->police(style_), style_.taille)->largeur;
  }
  std::shared_ptr<RendererTextSystem> texte_;
  std::unique_ptr<TraducteurDeScene> traducteur_;
  cadre::StyleDeTexte style_;
};

TEST_F(CoupureDesLignes, SansLimiteUneLigneParParagrapheALaLargeurFaconnee) {
  EXPECT_THAT(couper("", std::nullopt), ElementsAre(cadre::Coupure{0, 0, 0}));
  EXPECT_THAT(couper("", 10.0f), ElementsAre(cadre::Coupure{0, 0, 0}));
  const std::string t = "Bonjour à tous\nsecond\n";
  const auto lignes = couper(t, std::nullopt);
  ASSERT_EQ(lignes.size(), 3u);
  EXPECT_EQ(lignes[0].debut, 0u);
  EXPECT_EQ(lignes[0].fin, t.find('\n'));
  EXPECT_NEAR(lignes[0].largeur, largeur_de("Bonjour à tous"), 0.01f);
  EXPECT_EQ(t.substr(lignes[1].debut, lignes[1].fin - lignes[1].debut), "second");
  EXPECT_EQ(lignes[2].debut, t.size());
  EXPECT_EQ(lignes[2].fin, t.size());
  // The measured width given back as the limit keeps one line.
  EXPECT_EQ(couper("Bonjour à tous", largeur_de("Bonjour à tous")).size(), 1u);
}

TEST_F(CoupureDesLignes, AvecLimiteChaqueLigneTientEtLeMotSuivantNAuraitPasTenu) {
  const std::string t = "Le renard brun saute par-dessus le chien paresseux, puis s'en va.";
  for (float limite : {60.0f, 95.0f, 150.0f, 230.0f}) {
    const auto lignes = couper(t, limite);
    ASSERT_GE(lignes.size(), 2u) << limite;
    std::string recompose;
    for (std::size_t i = 0; i < lignes.size(); ++i) {
      const auto& c = lignes[i];
      const std::string_view morceau(t.data() + c.debut, c.fin - c.debut);
      recompose.append(morceau);
      std::string_view visible = morceau;
      while (!visible.empty() && visible.back() == ' ') visible.remove_suffix(1);
      // Trailing spaces stay with their line and take no width.
      EXPECT_NEAR(c.largeur, largeur_de(visible), 0.5f) << morceau;
      // Only a word alone may be wider than the room.
      EXPECT_TRUE(c.largeur <= limite + 0.01f || visible.find(' ') == std::string_view::npos) << morceau;
      if (i + 1 < lignes.size()) {
        // Greedy: the next line's first word would not have fitted here.
        const std::string_view suivante(t.data() + lignes[i + 1].debut, lignes[i + 1].fin - lignes[i + 1].debut);
        const std::string avec(std::string(morceau) + std::string(suivante.substr(0, suivante.find(' '))));
        EXPECT_GT(largeur_de(avec), limite) << avec;
      }
    }
    EXPECT_EQ(recompose, t);
  }
}

TEST_F(CoupureDesLignes, UnMotPlusLargeQueLaPlaceDebordeSeulSurSaLigne) {
  const std::string t = "a anticonstitutionnellement b";
  const auto lignes = couper(t, 30.0f);
  std::vector<std::string> morceaux;
  for (const auto& c : lignes) morceaux.push_back(t.substr(c.debut, c.fin - c.debut));
  EXPECT_THAT(morceaux, ElementsAre("a ", "anticonstitutionnellement ", "b"));
  EXPECT_GT(lignes[1].largeur, 30.0f);
}

}  // namespace
}  // namespace orvath::kit::rendu_gpu

namespace orvath::kit::rendu_gpu {
namespace {

// ---- caret stops

TEST_F(CoupureDesLignes, LesArretsDuCurseurTombentAuxGraphemesEtSuiventLesGlyphes) {
  const auto octets = [&](std::string_view t) {
    std::vector<std::size_t> r;
    for (const auto& a : arrets_de_curseur(*traducteur_, t, style_)) r.push_back(a.octet);
    return r;
  };
  struct Cas {
    const char* texte;
    std::vector<std::size_t> arrets;
  };
  const Cas cas[] = {
      {"", {0}},
      {"Bon", {0, 1, 2, 3}},
      {"e\xCC\x81t", {0, 3, 4}},                       // e and its combining acute are one grapheme
      {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD!", {0, 8, 9}},  // a thumb and its skin tone
      {"\xC3\xA9t\xC3\xA9", {0, 2, 3, 5}},             // "été": every byte of é is one stop
  };
  for (const auto& c : cas) EXPECT_EQ(octets(c.texte), c.arrets) << c.texte;

  // The distances grow with the text and end at its shaped width, trailing
  // spaces counted.
  const auto a = arrets_de_curseur(*traducteur_, "Bonjour ", style_);
  for (std::size_t i = 1; i < a.size(); ++i) EXPECT_GT(a[i].x, a[i - 1].x) << i;
  EXPECT_NEAR(a[7].x, largeur_de("Bonjour"), 0.01f);
  EXPECT_NEAR(a[8].x, largeur_de("Bonjour "), 0.01f);
  EXPECT_GT(a[8].x, a[7].x);
}

TEST_F(CoupureDesLignes, LesOccasionsDeCoupureSuiventLesReglesUnicode) {
  EXPECT_EQ(coupures_possibles("un deux-trois"), (std::vector<std::size_t>{3, 8, 13}));
  EXPECT_EQ(coupures_possibles(""), (std::vector<std::size_t>{0}));
  // No break before the French closing punctuation's no-break space.
  EXPECT_EQ(coupures_possibles("oui\xC2\xA0! non"), (std::vector<std::size_t>{7, 10}));
}

}  // namespace
}  // namespace orvath::kit::rendu_gpu
