#include <gtest/gtest.h>

#include <algorithm>

#include "kit/correctifs/rendu_gpu/texte/renderer_text_system.hpp"
#include "polices_d_essai.hpp"

namespace orvath::kit::rendu_gpu {
namespace {

using essai::description;
using S = StyleDePolice;

TEST(NomsDeFamilles, triesSansDoublonsEtSansFaceAnonyme) {
  ORVATH_EXIGER_PLEX(ts);
  const auto noms = ts->family_names();
  EXPECT_TRUE(std::is_sorted(noms.begin(), noms.end()));
  EXPECT_EQ(std::adjacent_find(noms.begin(), noms.end()), noms.end());
  // Four faces of the sans family show as one name.
  EXPECT_EQ(std::count(noms.begin(), noms.end(), "IBM Plex Sans"), 1);
  for (const char* n : {"IBM Plex Sans", "IBM Plex Sans Condensed", "IBM Plex Mono", "Noto Color Emoji"})
    EXPECT_NE(std::find(noms.begin(), noms.end(), n), noms.end()) << n;
  // A prefix sorts before the longer name.
  auto sans = std::find(noms.begin(), noms.end(), "IBM Plex Sans");
  auto condensee = std::find(noms.begin(), noms.end(), "IBM Plex Sans Condensed");
  EXPECT_LT(sans, condensee);
}

TEST(ResolutionDePolice, familleEtPoidsEtStyleDonnentLaFaceAttendue) {
  ORVATH_EXIGER_PLEX(ts);
  struct Cas {
    const char* famille;
    float poids;
    S style;
    const char* postscript;
  };
  const Cas cas[] = {
      {"IBM Plex Sans", 400, S::normal, "IBMPlexSans"},
      {"IBM Plex Sans", 500, S::normal, "IBMPlexSans-Medm"},
      {"IBM Plex Sans", 600, S::normal, "IBMPlexSans-SmBld"},
      {"IBM Plex Sans", 700, S::normal, "IBMPlexSans-SmBld"},  // heaviest below: none above 700
      {"IBM Plex Sans", 420, S::normal, "IBMPlexSans-Medm"},     // 400 to 450 takes 500 first
      {"IBM Plex Sans", 470, S::normal, "IBMPlexSans"},          // 450 to 500 takes 400 first
      {"IBM Plex Sans", 300, S::normal, "IBMPlexSans"},           // lightest when all are heavier
      {"IBM Plex Sans", 400, S::italique, "IBMPlexSans-Italic"},
      {"IBM Plex Sans", 600, S::italique, "IBMPlexSans-Italic"},  // style before weight
      {"IBM Plex Sans", 400, S::oblique, "IBMPlexSans-Italic"},
      {"IBM Plex Sans Condensed", 400, S::normal, "IBMPlexSansCond-SmBld"},
      {"IBM Plex Mono", 400, S::normal, "IBMPlexMono"},
      {"IBM Plex Mono", 500, S::normal, "IBMPlexMono-Medm"},
      {".SystemUIFont", 500, S::normal, "IBMPlexSans-Medm"},
      {".OrvSans", 400, S::normal, "IBMPlexSans"},
      {"Orvath UISans", 600, S::normal, "IBMPlexSans-SmBld"},
      {"DejaVu Sans", 700, S::normal, "DejaVuSans-Bold"},
  };
  for (const Cas& c : cas) {
    auto id = ts->resolve_font(description(c.famille, c.poids, c.style));
    ASSERT_TRUE(id.has_value()) << c.famille << " " << c.poids << " : " << id.error().message;
    EXPECT_EQ(ts->nom_postscript(*id), c.postscript) << c.famille << " " << c.poids;
  }
}

TEST(ResolutionDePolice, chaquePoliceFinitParLeRepliEmoji) {
  ORVATH_EXIGER_PLEX(ts);
  auto d = description("IBM Plex Sans");
  d.familles_de_repli = std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"DejaVu Sans"});
  auto id = ts->resolve_font(d);
  ASSERT_TRUE(id.has_value());
  const auto replis = ts->replis_de(*id);
  ASSERT_EQ(replis.size(), 2u);
  EXPECT_EQ(replis[0].famille, "DejaVu Sans");
  // The family's first face in database order stands for it.
  EXPECT_EQ(ts->famille_de(replis[0].font_id), "DejaVu Sans");
  EXPECT_EQ(replis[1].famille, "Noto Color Emoji");
  EXPECT_EQ(ts->nom_postscript(replis[1].font_id), "NotoColorEmoji");
  EXPECT_TRUE(ts->est_emoji_connu(replis[1].font_id));
  EXPECT_FALSE(ts->est_emoji_connu(*id));
}

TEST(ResolutionDePolice, repliQuiNommeDejaLEmojiNeLeRepetePas) {
  ORVATH_EXIGER_PLEX(ts);
  auto d = description("IBM Plex Sans");
  d.familles_de_repli = std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"Noto Color Emoji"});
  // The emoji family alone lacks "m"; it is resolved through the emoji face
  // that an earlier resolution registered.
  ASSERT_TRUE(ts->resolve_font(description("IBM Plex Mono")).has_value());
  auto id = ts->resolve_font(d);
  ASSERT_TRUE(id.has_value()) << id.error().message;
  const auto replis = ts->replis_de(*id);
  ASSERT_EQ(replis.size(), 1u);
  EXPECT_EQ(ts->nom_postscript(replis[0].font_id), "NotoColorEmoji");
}

TEST(ResolutionDePolice, aliasEtNomReelOntDesIdentifiantsDistincts) {
  ORVATH_EXIGER_PLEX(ts);
  auto par_alias = ts->resolve_font(description(".SystemUIFont"));
  const std::size_t apres_alias = ts->nombre_de_polices_chargees();
  auto par_nom = ts->resolve_font(description("IBM Plex Sans"));
  ASSERT_TRUE(par_alias && par_nom);
  EXPECT_NE(*par_alias, *par_nom);
  EXPECT_EQ(ts->nom_postscript(*par_alias), ts->nom_postscript(*par_nom));
  // The four sans faces opened again under the real name.
  EXPECT_EQ(ts->nombre_de_polices_chargees(), apres_alias + 4);
  // And the same description answers the same id.
  EXPECT_EQ(ts->resolve_font(description("IBM Plex Sans")), par_nom);
}

TEST(ResolutionDePolice, erreursDesDescriptions) {
  ORVATH_EXIGER_PLEX(ts);
  struct Cas {
    const char* famille;
    std::vector<std::pair<std::string, std::uint32_t>> features;
    const char* message;
  };
  const Cas cas[] = {
      {"Famille Inexistante", {}, "requested font family contains no font matching the other parameters"},
      {"IBM Plex Sans", {{"liga ", 1}}, "Incorrect feature flag format"},
      {"Famille Inexistante", {{"liga ", 1}}, "Incorrect feature flag format"},
      {"IBM Plex Sans", {{"krn", 1}}, "Incorrect feature flag format"},
  };
  for (const Cas& c : cas) {
    auto d = description(c.famille);
    d.features = std::make_shared<const std::vector<std::pair<std::string, std::uint32_t>>>(c.features);
    auto id = ts->resolve_font(d);
    ASSERT_FALSE(id.has_value()) << c.famille;
    EXPECT_EQ(id.error().message, c.message) << c.famille;
  }
}

TEST(ResolutionDePolice, laFamilleEmojiSansMPasseParLaFaceDejaEnregistree) {
  ORVATH_EXIGER_PLEX(ts);
  // The emoji face lacks "m", but the emoji fallback of the same call
  // registers it under the very key the family lookup then finds.
  auto d = description("Noto Color Emoji");
  d.features = std::make_shared<const std::vector<std::pair<std::string, std::uint32_t>>>(
      std::vector<std::pair<std::string, std::uint32_t>>{{"ss01", 1}});
  auto id = ts->resolve_font(d);
  ASSERT_TRUE(id.has_value()) << id.error().message;
  EXPECT_EQ(ts->nom_postscript(*id), "NotoColorEmoji");
  EXPECT_TRUE(ts->est_emoji_connu(*id));
}

TEST(ResolutionDePolice, familleAbsenteCacheeUneFois) {
  ORVATH_EXIGER_PLEX(ts);
  const std::size_t avant = ts->familles_en_cache();
  EXPECT_FALSE(ts->resolve_font(description("Nulle Part")).has_value());
  EXPECT_EQ(ts->familles_en_cache(), avant + 1);
  EXPECT_FALSE(ts->resolve_font(description("Nulle Part")).has_value());
  EXPECT_EQ(ts->familles_en_cache(), avant + 1);
}

TEST(ResolutionDePolice, featuresValidesAppliqueesEtCleDistincte) {
  ORVATH_EXIGER_PLEX(ts);
  auto sans = ts->resolve_font(description("IBM Plex Sans"));
  auto d = description("IBM Plex Sans");
  d.features = std::make_shared<const std::vector<std::pair<std::string, std::uint32_t>>>(
      std::vector<std::pair<std::string, std::uint32_t>>{{"liga", 0}});
  auto sans_ligatures = ts->resolve_font(d);
  ASSERT_TRUE(sans && sans_ligatures);
  EXPECT_NE(*sans, *sans_ligatures);
  // Equal lists in another shared block make the same key.
  auto d2 = description("IBM Plex Sans");
  d2.features = std::make_shared<const std::vector<std::pair<std::string, std::uint32_t>>>(*d.features);
  EXPECT_EQ(ts->resolve_font(d2), sans_ligatures);
}

TEST(EnregistrementDePolices, listeVideVideLesCachesEtFichierInvalideNAjouteRien) {
  ORVATH_EXIGER_PLEX(ts);
  auto premier = ts->resolve_font(description("IBM Plex Sans"));
  ASSERT_TRUE(premier.has_value());
  ASSERT_GT(ts->familles_en_cache(), 0u);
  const auto noms = ts->family_names();
  ts->register_fonts({});
  EXPECT_EQ(ts->familles_en_cache(), 0u);
  EXPECT_EQ(ts->correspondances_en_cache(), 0u);
  ts->register_fonts({FichierDePolice::possede({'p', 'a', 's', ' ', 'u', 'n', 'e', ' ', 'p', 'o', 'l', 'i', 'c', 'e'})});
  EXPECT_EQ(ts->family_names(), noms);
  // The family resolves again to the same id.
  EXPECT_EQ(ts->resolve_font(description("IBM Plex Sans")), premier);
}

TEST(EnregistrementDePolices, nouvelleFaceDUneFamilleDejaResolue) {
  ORVATH_EXIGER_PLEX(ts);
  auto regulier = ts->resolve_font(description("IBM Plex Sans"));
  ASSERT_TRUE(regulier.has_value());
  EXPECT_EQ(ts->nom_postscript(*ts->resolve_font(description("IBM Plex Sans", 700))), "IBMPlexSans-SmBld");
  const std::size_t avant = ts->nombre_de_polices_chargees();
  auto gras = essai::police_plex("plex-sans", "IBMPlexSans-Bold.woff2");
  ASSERT_TRUE(gras.has_value());
  ts->register_fonts({*gras});
  auto id_gras = ts->resolve_font(description("IBM Plex Sans", 700));
  ASSERT_TRUE(id_gras.has_value());
  EXPECT_EQ(ts->nom_postscript(*id_gras), "IBMPlexSans-Bold");
  EXPECT_EQ(*id_gras, avant);  // the next free id
  EXPECT_EQ(ts->resolve_font(description("IBM Plex Sans")), regulier);
}

TEST(ModesDuSysteme, renduEtDilatationConstants) {
  for (float taille : {0.0f, 12.0f, 300.0f}) EXPECT_EQ(RendererTextSystem::text_rendering_mode(7, taille), 1);
  for (float a : {0.0f, 0.5f, 1.0f}) EXPECT_EQ(RendererTextSystem::glyph_dilation({a, 1, 0.5f, a}), 0);
}

}  // namespace
}  // namespace orvath::kit::rendu_gpu
