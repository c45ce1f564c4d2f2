#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "kit/correctifs/rendu_gpu/texte/renderer_text_system.hpp"
#include "kit/correctifs/rendu_gpu/texte/systeme_de_polices.hpp"
#include "polices_d_essai.hpp"
#include "tests/soutien/chemins.hpp"

namespace orvath::kit::rendu_gpu {
namespace {

using essai::description;

std::vector<GlypheFaconne> glyphes_de(const MiseEnLigne& l) {
  std::vector<GlypheFaconne> tous;
  for (const auto& r : l.runs) tous.insert(tous.end(), r.glyphes.begin(), r.glyphes.end());
  return tous;
}

MiseEnLigne disposer(RendererTextSystem& ts, std::string_view texte, IdDePolice police, float taille = 16) {
  PorteeDePolice run{texte.size(), police};
  auto l = ts.shape_line(texte, taille, std::span(&run, 1));
  EXPECT_TRUE(l.has_value());
  return l ? *l : MiseEnLigne{};
}

// The framework's two questions of a laid-out line: where a text index
// sits, and which index a position falls on.
float x_de_l_index(const MiseEnLigne& l, std::size_t index) {
  for (const auto& g : glyphes_de(l)) {
    if (g.index == index) return g.x;
  }
  return l.largeur;
}

std::size_t index_a_x(const MiseEnLigne& l, float x) {
  auto tous = glyphes_de(l);
  std::sort(tous.begin(), tous.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
  std::size_t trouve = tous.empty() ? 0 : tous.front().index;
  for (const auto& g : tous) {
    if (g.x <= x) trouve = g.index;
  }
  return trouve;
}

class EcouteurEnregistreur : public MissingGlyphListener {
 public:
  void glyphes_manquants(std::vector<MissingCluster> rapport) override { rapports.push_back(std::move(rapport)); }
  std::vector<std::vector<MissingCluster>> rapports;
};

TEST(MiseEnLigne, texteVideEtEcouteurAppeleAvecRapportVide) {
  ORVATH_EXIGER_PLEX(ts);
  auto ecouteur = std::make_shared<EcouteurEnregistreur>();
  ts->set_missing_glyph_listener(ecouteur);
  auto l = ts->shape_line("", 16, {});
  ASSERT_TRUE(l.has_value());
  EXPECT_EQ(l->largeur, 0);
  EXPECT_TRUE(l->runs.empty());
  EXPECT_EQ(l->longueur, 0u);
  ASSERT_EQ(ecouteur->rapports.size(), 1u);
  EXPECT_TRUE(ecouteur->rapports[0].empty());
}

TEST(MiseEnLigne, separateursDeParagrapheCoupentLeTexteEnMorceaux) {
  ORVATH_EXIGER_PLEX(ts);
  const auto sans = *ts->resolve_font(description("IBM Plex Sans"));
  const MiseEnLigne ab = disposer(*ts, "ab", sans);
  const MiseEnLigne lf = disposer(*ts, "\n", sans);
  const MiseEnLigne l = disposer(*ts, "ab\ncd", sans);
  ASSERT_EQ(l.runs.size(), 1u);  // one font, one run
  const auto g = glyphes_de(l);
  ASSERT_EQ(g.size(), 5u);
  EXPECT_EQ(g[3].index, 3u);
  EXPECT_EQ(g[4].index, 4u);
  EXPECT_FLOAT_EQ(g[3].x, ab.largeur + lf.largeur);
  EXPECT_EQ(l.longueur, 5u);

  // CR LF: two one-character pieces, no empty piece between them.
  const MiseEnLigne crlf = disposer(*ts, "a\r\nb", sans);
  std::vector<std::size_t> index;
  for (const auto& x : glyphes_de(crlf)) index.push_back(x.index);
  EXPECT_EQ(index, (std::vector<std::size_t>{0, 1, 2, 3}));

  // A separator beyond ASCII (U+2029) cuts too.
  auto ecouteur = std::make_shared<EcouteurEnregistreur>();
  ts->set_missing_glyph_listener(ecouteur);
  disposer(*ts, "é\xE2\x80\xA9" "à", sans);
  EXPECT_EQ(ecouteur->rapports.size(), 3u);  // once a piece
}

TEST(MiseEnLigne, ligaturesGardentLIndexDeLeurPremierCaractere) {
  ORVATH_EXIGER_PLEX(ts);
  const auto sans = *ts->resolve_font(description("IBM Plex Sans"));
  // "fi" is one glyph in IBM Plex Sans.
  const MiseEnLigne l = disposer(*ts, "efficace", sans);
  std::vector<std::size_t> index;
  for (const auto& g : glyphes_de(l)) index.push_back(g.index);
  EXPECT_EQ(index, (std::vector<std::size_t>{0, 1, 2, 4, 5, 6, 7}));
  // Without ligatures every letter is a glyph.
  auto d = description("IBM Plex Sans");
  d.features = std::make_shared<const std::vector<std::pair<std::string, std::uint32_t>>>(
      std::vector<std::pair<std::string, std::uint32_t>>{{"liga", 0}});
  const auto sans_liga = *ts->resolve_font(d);
  EXPECT_EQ(glyphes_de(disposer(*ts, "efficace", sans_liga)).size(), 8u);
}

TEST(MiseEnLigne, allersEtRetoursIndexPositionSurDuFrancais) {
  ORVATH_EXIGER_PLEX(ts);
  const auto sans = *ts->resolve_font(description("IBM Plex Sans"));
  const std::string textes[] = {
      "L\xE2\x80\x99" "efficacit\xC3\xA9 d\xE2\x80\x99un c\xC5\x93ur fid\xC3\xA8le, \xC3\xA0 No\xC3\xABl !",
      "Cafe\xCC\x81 cre\xCC\x80me",  // combining accents
      "Merci \xF0\x9F\x98\x80 et \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD bravo",
      "Bonjour \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D monde",
  };
  for (const auto& t : textes) {
    const MiseEnLigne l = disposer(*ts, t, sans);
    const auto g = glyphes_de(l);
    ASSERT_FALSE(g.empty()) << t;
    for (const auto& x : g) {
      // Every glyph's index is a character start inside the text...
      ASSERT_LT(x.index, t.size()) << t;
      EXPECT_NE(static_cast<unsigned char>(t[x.index]) & 0xC0, 0x80) << t;
      // ... and index -> position -> index comes back to it.
      EXPECT_EQ(index_a_x(l, x_de_l_index(l, x.index) + 0.01f), x.index) << t << " @" << x.index;
    }
    EXPECT_GT(l.largeur, 0) << t;
  }
}

TEST(MiseEnLigne, emojiAuMilieuEnRunDeLaFaceCouleur) {
  ORVATH_EXIGER_PLEX(ts);
  const auto sans = *ts->resolve_font(description("IBM Plex Sans"));
  const std::string t = "Salut \xF0\x9F\x98\x80 toi";
  const MiseEnLigne l = disposer(*ts, t, sans);
  ASSERT_EQ(l.runs.size(), 3u);
  EXPECT_EQ(l.runs[0].police, sans);
  EXPECT_EQ(l.runs[2].police, sans);
  EXPECT_TRUE(ts->est_emoji_connu(l.runs[1].police));
  ASSERT_EQ(l.runs[1].glyphes.size(), 1u);
  EXPECT_TRUE(l.runs[1].glyphes[0].est_emoji);
  EXPECT_EQ(l.runs[1].glyphes[0].index, 6u);
  EXPECT_FALSE(l.runs[0].glyphes[0].est_emoji);
  // The emoji advances about one em at 16 px.
  const float avance = l.runs[2].glyphes[0].x - l.runs[1].glyphes[0].x;
  EXPECT_NEAR(avance, 16 * 2550.0f / 2048.0f, 0.5f);
}

TEST(MiseEnLigne, droiteAGaucheEnOrdreVisuelDansUneFaceTrouveeParLaMiseEnForme) {
  ORVATH_EXIGER_PLEX(ts);
  const auto sans = *ts->resolve_font(description("IBM Plex Sans"));
  const std::size_t avant = ts->nombre_de_polices_chargees();
  // "Bonjour shalom monde": IBM Plex Sans has no Hebrew letter.
  const std::string t = "Bonjour \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D monde";
  const MiseEnLigne l = disposer(*ts, t, sans);
  ASSERT_EQ(l.runs.size(), 3u);
  const auto& hebreu = l.runs[1];
  EXPECT_NE(hebreu.police, sans);
  // The face the shaping chose became a loaded font of its own.
  EXPECT_EQ(ts->nombre_de_polices_chargees(), avant + 1);
  EXPECT_EQ(ts->famille_de(hebreu.police), "DejaVu Sans");
  std::vector<std::size_t> index;
  for (const auto& g : hebreu.glyphes) index.push_back(g.index);
  EXPECT_EQ(index, (std::vector<std::size_t>{14, 12, 10, 8}));  // right to left
  for (std::size_t k = 1; k < hebreu.glyphes.size(); ++k) EXPECT_GT(hebreu.glyphes[k].x, hebreu.glyphes[k - 1].x);
  // The same layout again reuses that font id.
  const MiseEnLigne encore = disposer(*ts, t, sans);
  EXPECT_EQ(encore.runs[1].police, hebreu.police);
  EXPECT_EQ(ts->nombre_de_polices_chargees(), avant + 1);
}

TEST(MiseEnLigne, marqueCombinanteResteAvecSaLettre) {
  ORVATH_EXIGER_PLEX(ts);
  const auto sans = *ts->resolve_font(description("IBM Plex Sans"));
  // "a" + combining enclosing circle, then "b".
  const std::string t = "a\xE2\x83\x9D" "b";
  const MiseEnLigne l = disposer(*ts, t, sans);
  for (const auto& g : glyphes_de(l)) EXPECT_TRUE(g.index == 0 || g.index == 4) << g.index;
  for (const auto& run : l.runs) {
    for (const auto& g : run.glyphes) EXPECT_FALSE(g.est_emoji);
  }
}

TEST(MiseEnLigne, grappesManquantesSignaleesAvecLeDrapeauMonospace) {
  ORVATH_EXIGER_PLEX(ts);
  auto ecouteur = std::make_shared<EcouteurEnregistreur>();
  ts->set_missing_glyph_listener(ecouteur);
  const auto mono = *ts->resolve_font(description("IBM Plex Mono"));
  const auto sans = *ts->resolve_font(description("IBM Plex Sans"));
  // A private-use character of plane 16 that no face draws.
  const std::string absent = "\xF4\x8F\xBF\xBD";
  const std::string t = "x" + absent + "y" + absent;
  const PorteeDePolice runs[] = {{5, mono}, {5, sans}};
  ASSERT_TRUE(ts->shape_line(t, 14, runs).has_value());
  ASSERT_EQ(ecouteur->rapports.size(), 1u);
  const auto& r = ecouteur->rapports[0];
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(*r[0].texte, absent);
  EXPECT_TRUE(r[0].monospace);
  EXPECT_EQ(*r[1].texte, absent);
  EXPECT_FALSE(r[1].monospace);
  // Glyph 0 stays in the runs.
  bool zero = false;
  const auto seconde = ts->shape_line(t, 14, runs);
  ASSERT_TRUE(seconde.has_value());
  for (const auto& run : seconde->runs) {
    for (const auto& g : run.glyphes) zero = zero || g.id == 0;
  }
  EXPECT_TRUE(zero);
  // Everything drawn: the listener still hears an empty report.
  ecouteur->rapports.clear();
  disposer(*ts, "tout va bien", sans);
  ASSERT_EQ(ecouteur->rapports.size(), 1u);
  EXPECT_TRUE(ecouteur->rapports[0].empty());
}

TEST(MiseEnLigne, porteesInvalidesRefusees) {
  ORVATH_EXIGER_PLEX(ts);
  const auto sans = *ts->resolve_font(description("IBM Plex Sans"));
  const PorteeDePolice trop_long[] = {{10, sans}};
  EXPECT_FALSE(ts->shape_line("court", 12, trop_long).has_value());
  const PorteeDePolice coupe[] = {{1, sans}, {1, sans}};
  EXPECT_FALSE(ts->shape_line("\xC3\xA9", 12, coupe).has_value());  // splits "é"
}

TEST(MiseEnLigne, plusieursPolicesEtHauteurs) {
  ORVATH_EXIGER_PLEX(ts);
  const auto sans = *ts->resolve_font(description("IBM Plex Sans"));
  const auto mono = *ts->resolve_font(description("IBM Plex Mono"));
  const PorteeDePolice runs[] = {{4, sans}, {4, mono}};
  auto l = ts->shape_line("abcdefgh", 20, runs);
  ASSERT_TRUE(l.has_value());
  ASSERT_EQ(l->runs.size(), 2u);
  EXPECT_EQ(l->runs[0].police, sans);
  EXPECT_EQ(l->runs[1].police, mono);
  // Plex Mono: 600 units an advance, so 12 px at 20 px.
  EXPECT_NEAR(l->runs[1].glyphes[1].x - l->runs[1].glyphes[0].x, 12.0f, 1e-4f);
  EXPECT_NEAR(l->ascent, 20 * 1.025f, 1e-3f);
  EXPECT_NEAR(l->descent, 20 * 0.275f, 1e-3f);
  EXPECT_EQ(l->taille_de_police, 20);
}

}  // namespace
}  // namespace orvath::kit::rendu_gpu

namespace orvath::kit::rendu_gpu {
namespace {

TEST(MiseEnLigneReplis, segmentDeRepliGardeTantQuIlCouvrePuisPasseAuPremierQuiCouvre) {
  ORVATH_EXIGER_PLEX(ts);
  auto d = essai::description("IBM Plex Sans");
  d.familles_de_repli = std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"DejaVu Sans"});
  const auto sans = *ts->resolve_font(d);
  const auto replis = ts->replis_de(sans);
  ASSERT_EQ(replis.size(), 2u);
  const auto dejavu = replis[0].font_id, emoji = replis[1].font_id;
  const auto a = [&](IdDePolice p, char32_t c) { return ts->glyph_for_character(p, c)->has_value(); };
  // Preconditions on the faces of this machine.
  ASSERT_FALSE(a(sans, 0x1F389) || a(dejavu, 0x1F389));
  ASSERT_TRUE(a(emoji, 0x1F389));
  ASSERT_TRUE(!a(sans, 0x263A) && a(dejavu, 0x263A) && a(emoji, 0x263A));
  ASSERT_TRUE(!a(sans, 0x2230) && a(dejavu, 0x2230) && !a(emoji, 0x2230));
  // "a", two party poppers, a smiling face, a volume integral.
  const std::string t = "a\xF0\x9F\x8E\x89\xF0\x9F\x8E\x89\xE2\x98\xBA\xE2\x88\xB0";
  PorteeDePolice run{t.size(), sans};
  const auto l = ts->shape_line(t, 16, std::span(&run, 1));
  ASSERT_TRUE(l.has_value());
  ASSERT_EQ(l->runs.size(), 3u);
  EXPECT_EQ(l->runs[0].police, sans);
  // The smiling face stays with the emoji segment that already covers it,
  // although the first fallback has it too.
  EXPECT_TRUE(ts->est_emoji_connu(l->runs[1].police));
  std::vector<std::size_t> index;
  for (const auto& g : l->runs[1].glyphes) index.push_back(g.index);
  EXPECT_EQ(index, (std::vector<std::size_t>{1, 5, 9}));
  // The integral, which the emoji face lacks, goes to the first fallback.
  EXPECT_EQ(ts->famille_de(l->runs[2].police), "DejaVu Sans");
  EXPECT_EQ(l->runs[2].glyphes.at(0).index, 12u);
}

}  // namespace
}  // namespace orvath::kit::rendu_gpu

namespace orvath::kit::rendu_gpu {
namespace {

TEST(MiseEnLigneReplis, glyphe3DeLaFaceEmojiRetireAilleursGarde) {
  ORVATH_EXIGER_PLEX(ts);
  const auto sans = *ts->resolve_font(essai::description("IBM Plex Sans"));
  const auto emoji = *ts->resolve_font(essai::description("Noto Color Emoji"));
  ASSERT_TRUE(ts->est_emoji_connu(emoji));
  // Glyph 3 is the space in both faces.
  ASSERT_EQ(**ts->glyph_for_character(sans, U' '), 3u);
  ASSERT_EQ(**ts->glyph_for_character(emoji, U' '), 3u);
  const std::string deux = "\xF0\x9F\x8E\x89 \xF0\x9F\x8E\x89";
  PorteeDePolice en_emoji{deux.size(), emoji};
  const auto l = ts->shape_line(deux, 16, std::span(&en_emoji, 1));
  ASSERT_TRUE(l.has_value());
  std::vector<std::size_t> index;
  for (const auto& g : glyphes_de(*l)) index.push_back(g.index);
  EXPECT_EQ(index, (std::vector<std::size_t>{0, 5}));
  std::uint32_t espace = 0;
  for (const auto& g : glyphes_de(disposer(*ts, "a b", sans))) espace += g.id == 3;
  EXPECT_EQ(espace, 1u);
}

// A fuzzed font whose Graphite tables are malformed: HarfBuzz's Graphite
// shaper kept every table it had read when it failed to set the face up, a
// leak on each line laid out with such a font (the sanitizer build's leak
// check catches it). Lines are shaped with OpenType only.
TEST(MiseEnLigne, policeGraphiteMalformeeFaconneeSansLeGraphite) {
  const auto chemin =
      std::filesystem::path(orvath::essais::racine()) / "kit/correctifs/rendu_gpu/texte/tests" / "polices_hostiles/graphite_malforme.woff2";
  std::ifstream fichier(chemin, std::ios::binary);
  ASSERT_TRUE(fichier) << chemin;
  std::vector<std::uint8_t> octets((std::istreambuf_iterator<char>(fichier)), {});
  auto systeme = SystemeDePolices::creer(false, "fr-FR");
  ASSERT_TRUE(systeme.has_value());
  const auto faces = (*systeme)->base().charger_fichier(FichierDePolice::possede(std::move(octets)));
  ASSERT_EQ(faces.size(), 1u);
  AttributsDeMiseEnForme attributs;
  attributs.famille = (*systeme)->base().face(faces.front())->familles.front();
  const LigneDisposee ligne = (*systeme)->disposer("Aé ﬁ office", attributs, {}, 17);
  EXPECT_FALSE(ligne.glyphes.empty());
}

}  // namespace
}  // namespace orvath::kit::rendu_gpu
