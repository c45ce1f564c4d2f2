// The app theme from the core's answers to "apparence.app", sent through
// the real bridge to a started core whose family answers with the test's
// document (the appearance requests are not served yet): mode, grounds,
// palette, bubble, gold ambiances, the rebuild only on a change, and the
// system appearance, explicit or not.

#include "bureau/ecrans/theme_app.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

#include "cadriciel/plateforme/essai/fenetre_essai.hpp"
#include "cadriciel/plateforme/essai/plateforme_essai.hpp"
#include "coeur/pont/tests/outils_pont.hpp"
#include "kit/contraste.hpp"

namespace orvath::ecrans::theme_app {
namespace {

namespace cadre = cadriciel::cadre;
using cadriciel::cadre::Couleur;
using cadriciel::cadre::Hsla;
using coeur::pont::essais::CoeurAvecPont;
using kit::PTheme;

// The answer the core's family gives, set by the test.
struct Document {
  std::mutex verrou;
  std::string texte = "{}";
  int demandes = 0;
};

coeur::pont::TraitantDeFamille famille_d_apparence(std::shared_ptr<Document> d) {
  return [d](coeur::ContexteDuMaitre, const coeur::pont::RequeteDePont& r)
             -> boost::asio::awaitable<coeur::pont::ReponseDePont> {
    if (r.nom != "apparence.app") co_return coeur::pont::ReponseDePont::suivant();
    std::lock_guard g(d->verrou);
    ++d->demandes;
    co_return coeur::pont::ReponseDePont::reponse(d->texte);
  };
}

std::uint32_t octets(const Hsla& c) {
  const Couleur r = cadre::bornee(c.en_rgb());
  auto o = [](float x) { return static_cast<std::uint32_t>(std::lround(x * 255.0f)); };
  return (o(r.r) << 16) | (o(r.v) << 8) | o(r.b);
}

std::uint32_t octets(const Couleur& c) { return octets(Hsla::depuis_rgb(c)); }

class ThemeApp : public ::testing::Test {
 protected:
  void SetUp() override {
    auto famille = coeur::pont::categorie_de_methode("apparence.app");
    ASSERT_TRUE(famille);
    auto pont = coeur::pont::Pont::creer();
    pont->inscrire_famille(*famille, famille_d_apparence(document_));
    coeur_ = std::make_unique<CoeurAvecPont>(pont);
    auto p = cadriciel::plateforme::essai::PlateformeEssai::creer();
    ASSERT_TRUE(p);
    plateforme_ = std::move(*p);
    app_ = std::make_unique<cadre::Application>(*plateforme_);
    kit::install_theme(*app_);
    notifications_ = std::make_shared<int>(0);
    observation_ = app_->observer_global<PTheme>([n = notifications_](cadre::Application&) { ++*n; });
  }
  void TearDown() override { coeur_.reset(); }

  // The models' request, wired to the bridge.
  void brancher() {
    app_->fixer_global(RequetesDuTheme{[c = coeur_.get()](const std::string& nom, const std::string& args) {
      return c->requete(nom, args);
    }});
  }
  void repondre(std::string texte) {
    std::lock_guard g(document_->verrou);
    document_->texte = std::move(texte);
  }
  const PTheme& theme() { return PTheme::global(*app_); }

  std::shared_ptr<Document> document_ = std::make_shared<Document>();
  std::unique_ptr<CoeurAvecPont> coeur_;
  std::unique_ptr<cadriciel::plateforme::essai::PlateformeEssai> plateforme_;
  std::unique_ptr<cadre::Application> app_;
  std::shared_ptr<int> notifications_;
  cadre::Abonnement observation_;
};

TEST(ThemeAppCouleurs, LectureDesTextesDeCouleur) {
  const std::pair<const char*, std::optional<std::uint32_t>> cas[] = {
      {"F4D27A", 0xF4D27A}, {"+1a", 0x00001A}, {"f4d27a", 0xF4D27A}, {"FFFFFFFF", 0xFFFFFF}, {"1234567", 0x234567},
      {"", std::nullopt},   {"+", std::nullopt}, {"#fff", std::nullopt}, {"-1", std::nullopt},
      {"100000000", std::nullopt}, {"12 34", std::nullopt}, {"xyz", std::nullopt}, {"++1", std::nullopt}};
  for (const auto& [texte, attendu] : cas) EXPECT_EQ(lire_couleur(texte), attendu) << texte;
}

TEST(ThemeAppCouleurs, SolsDesCouleurs) {
  const auto sombre = sol_depuis_couleurs("ambiance", {0x808080, 0x202020}, true);
  EXPECT_EQ(octets(sombre.glow), 0xA0A0A0u);
  EXPECT_EQ(octets(sombre.base), 0x111418u);  // (17, 20, 24)
  EXPECT_EQ(sombre.tone, kit::PGroundTone::Vivid);
  EXPECT_EQ(sombre.glow_strength, 0.3f);
  EXPECT_EQ(sombre.angle, 135);
  const auto clair = sol_depuis_couleurs("ambiance", {0x808080, 0x202020}, false);
  EXPECT_EQ(octets(clair.glow), 0xCCCCCCu);
  EXPECT_EQ(octets(clair.base), 0xFFFFFFu);
  EXPECT_EQ(clair.tone, kit::PGroundTone::Light);
  EXPECT_EQ(clair.stops.size(), 2u);
  const auto vide = sol_depuis_couleurs("x", {}, true);
  EXPECT_EQ(vide.stops.size(), 1u);
  EXPECT_EQ(octets(vide.stops[0]), 0x5B6470u);
  EXPECT_EQ(sol_noir().name, "black");
  EXPECT_EQ(sol_noir().tone, kit::PGroundTone::Dark);
}

TEST_F(ThemeApp, SansLesModelesRienNeSeConstruit) {
  suivre_apparence_systeme(true, false, *app_);
  EXPECT_EQ(theme(), PTheme::built_in(false));
  EXPECT_EQ(document_->demandes, 0);
}

TEST_F(ThemeApp, ModesEtSols) {
  brancher();
  struct Cas {
    const char* nom;
    const char* reponse;
    bool sombre;
    std::optional<std::vector<std::uint32_t>> arrets;  // none: no ground of the user's
    std::optional<std::string> nom_du_sol;
  };
  const Cas cas[] = {
      {"clair sur bureau sombre", R"({"schema":"clair"})", false, std::nullopt, "light"},
      {"noir", R"({"schema":"noir"})", true, std::vector<std::uint32_t>{0x000000, 0x07090D}, "black"},
      {"noir avec sol", R"({"schema":"noir","sol":["112233","445566"]})", true,
       std::vector<std::uint32_t>{0x112233, 0x445566}, "ambiance"},
      {"quatre premières", R"({"sol":["F4D27A","B8862E","3A2A10","FFF4D6","E9C979"]})", false,
       std::vector<std::uint32_t>{0xF4D27A, 0xB8862E, 0x3A2A10, 0xFFF4D6}, "ambiance"},
      {"une seule lisible", R"({"sol":["F4D27A","xyz"],"couleur":"lagon","couleurs":[{"id":"lagon","degrade":["1E1810","5B2A86"]}]})",
       true, std::nullopt, "dark"},
      {"catalogue", R"({"couleur":"lagon","couleurs":[{"id":"x","degrade":["000000","111111"]},{"id":"lagon","degrade":["1E1810","5B2A86"]}]})",
       true, std::vector<std::uint32_t>{0x1E1810, 0x5B2A86}, "ambiance"},
      {"catalogue clair", R"({"couleur":"sable","couleurs":[{"id":"sable","degrade":["F4D27A","zz","B8862E"],"sombre":false}]})",
       false, std::vector<std::uint32_t>{0xF4D27A, 0xB8862E}, "ambiance"},
      {"pas un objet", R"([1,2])", true, std::nullopt, "dark"},
      {"pas du JSON", "{", true, std::nullopt, "dark"},
  };
  // The system is dark: "systeme" and absent modes follow it.
  suivre_apparence_systeme(true, true, *app_);
  for (const Cas& c : cas) {
    repondre(c.reponse);
    appliquer_theme_app(*app_);
    EXPECT_EQ(theme().dark, c.sombre) << c.nom;
    EXPECT_EQ(theme().custom_ground, c.arrets.has_value()) << c.nom;
    EXPECT_EQ(theme().ground.name, c.nom_du_sol) << c.nom;
    if (c.arrets) {
      std::vector<std::uint32_t> arrets;
      for (const auto& s : theme().ground.stops) arrets.push_back(octets(s));
      EXPECT_EQ(arrets, *c.arrets) << c.nom;
    }
  }
}

TEST_F(ThemeApp, LeModeClairSansSolEstLeThemeClairDuKit) {
  brancher();
  suivre_apparence_systeme(true, false, *app_);
  repondre(R"({"schema":"clair"})");
  appliquer_theme_app(*app_);
  // The kit's light theme, its text opacities adjusted to the glass.
  PTheme attendu = PTheme::built_in(false);
  ajuster_contraste(attendu);
  EXPECT_EQ(theme(), attendu);
  EXPECT_FALSE(theme().custom_ground || theme().custom_accent);
  EXPECT_EQ(theme().palette.text_secondary, PTheme::built_in(false).palette.text_secondary);
}

TEST_F(ThemeApp, PaletteDesSurfacesSelonLeMode) {
  brancher();
  suivre_apparence_systeme(false, true, *app_);
  const char* palette = R"("palette":{"fond":"FAFAFA","colonne":"F0F0F0","surface":"FFFFFF","piste":"E0E0E0","filet":"D0D0D0"})";
  repondre(std::string("{\"schema\":\"sombre\",") + palette + "}");
  appliquer_theme_app(*app_);
  EXPECT_TRUE(theme().dark);
  EXPECT_EQ(theme().palette.surface, PTheme::built_in(true).palette.surface);
  repondre(std::string("{\"schema\":\"clair\",") + palette + "}");
  appliquer_theme_app(*app_);
  EXPECT_EQ(octets(theme().palette.background), 0xFAFAFAu);
  EXPECT_EQ(octets(theme().palette.surface_sunken), 0xF0F0F0u);
  EXPECT_EQ(octets(theme().palette.surface), 0xFFFFFFu);
  EXPECT_EQ(octets(theme().palette.track), 0xE0E0E0u);
  EXPECT_EQ(octets(theme().palette.divider), 0xD0D0D0u);
  // Four colours out of five: no palette.
  repondre(R"({"schema":"clair","palette":{"fond":"FAFAFA","colonne":"F0F0F0","surface":"FFFFFF","piste":"E0E0E0"}})");
  appliquer_theme_app(*app_);
  EXPECT_EQ(theme().palette.background, PTheme::built_in(false).palette.background);
}

TEST_F(ThemeApp, UneMemeReponseNeReconstruitQuUneFois) {
  brancher();
  suivre_apparence_systeme(false, false, *app_);
  repondre(R"({"schema":"sombre","sol":["1E1810","5B2A86"]})");
  appliquer_theme_app(*app_);
  const int apres_un = *notifications_;
  appliquer_theme_app(*app_);
  appliquer_theme_app(*app_);
  EXPECT_EQ(*notifications_, apres_un);
  EXPECT_EQ(document_->demandes, 4);
  // The gold ambiance changes the accent though nothing else changed.
  repondre(R"({"schema":"sombre","sol":["1E1810","5B2A86"],"ambiance":"or-royal"})");
  appliquer_theme_app(*app_);
  EXPECT_EQ(*notifications_, apres_un + 1);
  ASSERT_TRUE(theme().custom_accent);
  EXPECT_EQ(octets(theme().custom_accent->tint), 0xE9C979u);
  // Through the listener entity: notifying it applies again.
  repondre(R"({"schema":"clair"})");
  const auto ecouteur = *app_->global<Habillage>()->ecouteur;
  app_->mettre_a_jour(ecouteur, [](Ecouteur&, cadre::ContexteDEntite<Ecouteur>& cx) { cx.notifier(); });
  EXPECT_FALSE(theme().dark);
  EXPECT_FALSE(theme().custom_accent);
}

TEST_F(ThemeApp, CouleurDesBulles) {
  brancher();
  suivre_apparence_systeme(false, false, *app_);
  repondre(R"({"bulle":"+1a"})");
  appliquer_theme_app(*app_);
  ASSERT_NE(app_->global<CouleurDeBulle>(), nullptr);
  EXPECT_EQ(app_->global<CouleurDeBulle>()->couleur, 0x00001Au);
  repondre(R"({"bulle":"#123"})");
  appliquer_theme_app(*app_);
  EXPECT_EQ(app_->global<CouleurDeBulle>()->couleur, std::nullopt);
}

TEST_F(ThemeApp, LesReglagesDuKitPassentDUnThemeALAutre) {
  brancher();
  suivre_apparence_systeme(false, false, *app_);
  app_->mettre_a_jour_global<PTheme>([](PTheme& t, cadre::Application&) {
    t.opaque = true;
    t.flat_mode = true;
  });
  repondre(R"({"schema":"sombre"})");
  appliquer_theme_app(*app_);
  EXPECT_TRUE(theme().dark && theme().opaque && theme().flat_mode);
  EXPECT_FALSE(theme().reduced_motion);
}

TEST_F(ThemeApp, UnSchemaImposeNEstPasDefaitParLaFenetre) {
  brancher();
  repondre(R"({"schema":"systeme"})");
  cadre::CarteDesTouches carte;
  auto f = cadre::FenetreDuCadre::ouvrir(*app_, carte, {});
  ASSERT_TRUE(f);
  auto& essai = static_cast<cadriciel::plateforme::essai::FenetreEssai&>((*f)->fenetre());
  suivre_la_fenetre(**f, *app_);
  // From the window: not explicit, so the window's changes count.
  suivre_apparence_systeme(false, false, *app_);
  EXPECT_FALSE(theme().dark);
  essai.simuler_apparence(cadriciel::plateforme::Apparence::sombre_vibrante);
  EXPECT_TRUE(theme().dark);
  // Imposed dark ("--sombre"): the window turning light changes nothing,
  // nor does a later appearance that is not explicit.
  suivre_apparence_systeme(true, true, *app_);
  essai.simuler_apparence(cadriciel::plateforme::Apparence::claire);
  EXPECT_TRUE(theme().dark);
  fixer_theme_sombre(false, false, *app_);
  EXPECT_TRUE(theme().dark);
  // An explicit one does.
  fixer_theme_sombre(false, true, *app_);
  EXPECT_FALSE(theme().dark);
}

TEST_F(ThemeApp, AjusterLeContrasteRendLesTextesLisibles) {
  // A mid-tone user ground where the ink needs more than the fit gave.
  kit::PGroundSpec g = sol_depuis_couleurs("ambiance", {0x7A8A9A, 0x9AAABA}, false);
  PTheme t = PTheme::from_ground(g);
  ajuster_contraste(t);
  const auto dessous = kit::glass_backdrop_samples(t, t.veil);
  for (const Hsla& c : {t.palette.text_secondary, t.palette.text_tertiary}) {
    const Couleur rgb = cadre::bornee(c.en_rgb());
    double pire = INFINITY;
    for (const auto& s : dessous) {
      const kit::Echantillon m{s.r * (1 - c.a) + rgb.r * c.a, s.v * (1 - c.a) + rgb.v * c.a, s.b * (1 - c.a) + rgb.b * c.a};
      pire = std::min(pire, kit::rapport_de_contraste(kit::luminance(m), kit::luminance(s)));
    }
    EXPECT_TRUE(pire >= 4.5 || c.a == 1.0f || t.veil == 1.0f) << pire;
  }
  EXPECT_EQ(t.palette.ink_secondary, t.palette.text_secondary);
  EXPECT_EQ(t.secondary_alpha, t.palette.ink_secondary.a);
}

}  // namespace
}  // namespace orvath::ecrans::theme_app
