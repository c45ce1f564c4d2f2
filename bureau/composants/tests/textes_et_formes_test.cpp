// Relative dates in Paris around midnight and the clock changes, message
// previews, sound names, the frame meter, the profile appearance record,
// the pseudo colours with their contrast fallback, and the gradient stop
// that a profile cannot turn into elements of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "bureau/coeur/date_relative.hpp"
#include "bureau/composants/apparence_profil.hpp"
#include "bureau/composants/ornements.hpp"
#include "bureau/composants/pigments.hpp"
#include "bureau/composants/sol/pseudo.hpp"
#include "donnees/requete/valeur_requete.hpp"

namespace orvath::composants {
namespace {

using donnees::ValeurRequete;

class AParis : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) ancien_ = tz;
    ::setenv("TZ", "Europe/Paris", 1);
    ::tzset();
  }
  void TearDown() override {
    if (ancien_) ::setenv("TZ", ancien_->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }
  std::optional<std::string> ancien_;
};

TEST_F(AParis, DatesRelatives) {
  // 2026-03-29: the clocks go forward at 02:00 (UTC+1 to UTC+2);
  // 2026-10-25: back at 03:00 (UTC+2 to UTC+1).
  struct Cas {
    const char* nom;
    std::int64_t moment, maintenant;
    const char* texte;
  };
  const std::int64_t minuit_hiver = 1'767'222'000;  // 2026-01-01 00:00 in Paris (23:00 UTC the day before)
  const Cas cas[] = {
      {"il y a 5 minutes", minuit_hiver + 3600 * 10, minuit_hiver + 3600 * 10 + 300, "10:00"},
      {"23:59 hier vu à 00:01", minuit_hiver - 60, minuit_hiver + 60, "Hier"},
      {"00:00 vu à 23:59", minuit_hiver, minuit_hiver + 86'340, "00:00"},
      {"avant-hier", minuit_hiver - 86'400 - 60, minuit_hiver + 60, "mardi"},
      {"il y a six jours", minuit_hiver - 5 * 86'400 - 60, minuit_hiver + 60, "vendredi"},
      {"il y a sept jours", minuit_hiver - 6 * 86'400 - 60, minuit_hiver + 60, "25 déc."},
      {"huit jours", minuit_hiver - 7 * 86'400, minuit_hiver + 60, "25 déc."},
      {"demain", minuit_hiver + 86'400 + 3600 * 9, minuit_hiver + 60, "09:00"},
      // Spring: 2026-03-29 01:59 (UTC+1) is 00:59 UTC; 03:00 (UTC+2) is 01:00 UTC.
      {"avant le saut", 1'774'745'940, 1'774'746'000, "01:59"},
      {"après le saut", 1'774'746'000, 1'774'746'060, "03:00"},
      {"veille du saut, vue le soir", 1'774'745'940 - 3600 * 2, 1'774'746'000 + 3600 * 20, "Hier"},
      {"veille du saut, vue le lendemain", 1'774'745'940 - 3600 * 2, 1'774'746'000 + 3600 * 21, "samedi"},
      // Autumn: 02:30 twice (00:30 and 01:30 UTC), the day lasts 25 hours.
      {"02:30 heure d'été", 1'792'888'200, 1'792'891'800 + 60, "02:30"},
      {"02:30 heure d'hiver", 1'792'891'800, 1'792'891'800 + 60, "02:30"},
      {"23:30 le jour long, vu le lendemain 00:10", 1'792'967'400, 1'792'970'000, "Hier"},
      {"hors du calendrier", std::numeric_limits<std::int64_t>::max(), minuit_hiver + 3600 * 8, "08:00"},
  };
  for (const Cas& c : cas) EXPECT_EQ(date_relative(c.moment, c.maintenant), c.texte) << c.nom;
  EXPECT_EQ(date_relative(1'770'000'000, 1'770'000'000 + 8 * 86'400), "2 févr.");
}

TEST(Apercus, ParGenre) {
  namespace c = contenu;
  struct Cas {
    ContenuDeMessage contenu;
    const char* texte;
  };
  const Cas cas[] = {
      {c::Texte{"Salut !"}, "Salut !"},
      {c::Photo{}, "📷 Photo"},
      {c::Photo{true}, "🎞️ GIF"},
      {c::Gif{}, "🎞️ GIF"},
      {c::Video{}, "🎬 Vidéo"},
      {c::Fichier{"devis.pdf"}, "📄 devis.pdf"},
      {c::MessageVocal{}, "🎙️ Message vocal"},
      {c::Position{}, "📍 Position"},
      {c::Appel{true, true}, "Appel manqué"},
      {c::Appel{false, true}, "Appel vidéo"},
      {c::Appel{}, "Appel audio"},
      {c::Ephemere{}, "🔥 Photo éphémère"},
      {c::Ephemere{true}, "🔥 Vidéo éphémère"},
      {c::Autocollant{}, "🏷️ Autocollant"},
      {c::Supprime{}, "Message supprimé"},
      {c::Autre{"Sondage : midi ?"}, "Sondage : midi ?"},
  };
  for (const Cas& k : cas) EXPECT_EQ(apercu_du_message(k.contenu), k.texte);
  EXPECT_EQ(son_par_nom("carillon"), 1);
  EXPECT_EQ(son_par_nom("systeme"), 5);
  EXPECT_EQ(son_par_nom("DOUCE"), 0);
  EXPECT_EQ(son_par_nom(""), 0);
  EXPECT_EQ(son_par_nom("inconnu"), 0);
}

TEST(CompteurDImages, UneLigneParSeconde) {
  using std::chrono::milliseconds;
  const auto t0 = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  testing::internal::CaptureStderr();
  for (int i = 0; i < 60; ++i) horodater_cle("cadre", t0 + milliseconds(i * 16), true);
  for (int i = 0; i < 30; ++i) horodater_cle("appel", t0 + milliseconds(i * 33), true);
  horodater_cle("rien", t0, false);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  testing::internal::CaptureStderr();
  horodater_cle("cadre", t0 + milliseconds(1000), true);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[images] appel 30/s, cadre 61/s\n");
}

ValeurRequete lire(std::string_view json) { return *donnees::lire_json_general(json); }

TEST(ApparenceDeProfil, Table) {
  struct Cas {
    const char* json;
    std::optional<ApparenceDeProfil> attendu;
  };
  ApparenceDeProfil couleur;
  couleur.couleurs = std::pair{0x5865F2u, 0x5865F2u};
  ApparenceDeProfil effet;
  effet.effet = "etincelles";
  ApparenceDeProfil rose;
  rose.pseudo = PseudoStyle{{0xEB459E}, PoliceDePseudo::Plex, EffetDePseudo::Aucun};
  ApparenceDeProfil lueur;
  lueur.pseudo = PseudoStyle{{}, PoliceDePseudo::Plex, EffetDePseudo::Lueur};
  ApparenceDeProfil vert;
  vert.couleurs = std::pair{0x3BA55Cu, 0x3BA55Cu};
  ApparenceDeProfil complet;
  complet.couleurs = std::pair{0x112233u, 0xAABBCCu};
  complet.decoration = "anneau-neon";
  complet.plaque = "houle";
  complet.pseudo = PseudoStyle{{0x112233, 0x445566}, PoliceDePseudo::Pixel, EffetDePseudo::Contour};
  const std::string quarante_et_un(41, 'a');
  const Cas cas[] = {
      {"{}", std::nullopt},
      {R"({"v":1})", std::nullopt},
      {R"({"v":2,"couleurs":["5865F2"]})", std::nullopt},
      {R"({"v":1.0,"couleurs":["5865F2"]})", std::nullopt},
      {R"({"couleurs":["5865f2"]})", couleur},
      {R"({"couleurs":["5865F2","5865F2","5865F2"]})", std::nullopt},
      {R"({"couleurs":[]})", std::nullopt},
      {R"({"couleurs":["#5865F"]})", std::nullopt},
      {R"({"couleurs":["5865F"]})", std::nullopt},
      {R"({"couleurs":["5865F2A"]})", std::nullopt},
      {R"({"effet":"etincelles@3"})", effet},
      {R"({"effet":"Etincelles@3"})", std::nullopt},
      {R"({"effet":"etincelles@12345"})", std::nullopt},
      {R"({"effet":"etincelles@"})", std::nullopt},
      {R"({"effet":"etin@celles@3"})", std::nullopt},
      {R"({"pseudo":{}})", std::nullopt},
      {R"({"pseudo":{"police":"gothique"}})", std::nullopt},
      {R"({"pseudo":{"couleurs":["eb459e"]}})", rose},
      {R"({"pseudo":{"effet":"lueur"},"autre":1})", lueur},
      {R"([null,["3BA55C"],null,null,null,null])", vert},
      {R"([null,["3BA55C"],null,null,null])", std::nullopt},
      {R"({"v":1,"couleurs":["112233","aabbcc"],"decoration":"anneau-neon@0007","plaque":"houle@1",)"
       R"("pseudo":["pixel",["112233","445566"],"contour"]})",
       complet},
  };
  for (const Cas& c : cas) EXPECT_EQ(lire_apparence_profil(lire(c.json)), c.attendu) << c.json;
  EXPECT_EQ(lire_apparence_profil(lire(R"({"decoration":")" + quarante_et_un + R"(@1"})")), std::nullopt);
  EXPECT_EQ(lire_le_style_pseudo(lire(R"({"v":2})")).error(), "Version de thème inconnue : 2");
  EXPECT_EQ(lire_le_style_pseudo(lire(R"({"couleurs":["12"]})")).error(), "Couleurs invalides : [12]");
  EXPECT_EQ(lire_le_style_pseudo(lire(R"({"couleurs":["aabbcc"]})"))->couleurs,
            std::vector<std::string>{"AABBCC"});
}

TEST(PseudoStyles, CouleursEtRepli) {
  const std::uint32_t fond = 0xFFFFFF, defaut = 0x333333;
  struct Cas {
    std::vector<std::uint32_t> couleurs;
    std::pair<std::uint32_t, std::uint32_t> attendu;
  };
  const Cas cas[] = {
      {{}, {defaut, defaut}},
      {{0x1D4ED8}, {0x1D4ED8, 0x1D4ED8}},
      {{0x1D4ED8, 0xB91C1C}, {0x1D4ED8, 0xB91C1C}},
      {{0x1D4ED8, 0xFDE68A}, {defaut, defaut}},  // the second reads too faintly: both go
      {{0xFDE68A, 0x1D4ED8}, {defaut, defaut}},
  };
  for (const Cas& c : cas) EXPECT_EQ(couleurs_du_pseudo(c.couleurs, defaut, fond), c.attendu);
  EXPECT_NEAR(rapport_de_contraste(0x000000, 0xFFFFFF), 21.0, 1e-9);
  EXPECT_NEAR(rapport_de_contraste(0x777777, 0x777777), 1.0, 1e-12);
  // Per-character colours: a gradient from c0 to c1, "contour" all c0, and
  // a single character in the middle of the gradient.
  const auto g = teintes_du_pseudo("abcd", 0x000000, 0xFFFFFF, EffetDePseudo::Aucun, 0, false);
  ASSERT_EQ(g.size(), 4u);
  EXPECT_EQ(g[0].second, 0x202020u);
  EXPECT_EQ(g[3].second, 0xDFDFDFu);
  for (auto& [c, couleur] : teintes_du_pseudo("Zoé", 0x112233, 0x445566, EffetDePseudo::Contour, 0, false))
    EXPECT_EQ(couleur, 0x112233u) << c;
  EXPECT_EQ(teintes_du_pseudo("é", 0x000000, 0xFFFFFF, EffetDePseudo::Lueur, 0, false)[0],
            (std::pair<std::string, std::uint32_t>{"é", 0x808080}));
  EXPECT_TRUE(teintes_du_pseudo("", 1, 2, EffetDePseudo::Reflet, 1, true).empty());
  // The shine: at rest (m = 0) every character lies before the white stop;
  // mid-sweep one reaches white; time outside 0..4 takes its remainder.
  const auto repos = teintes_du_pseudo("aaaaaaaaaa", 0x000000, 0x000000, EffetDePseudo::Reflet, 0, true);
  for (auto& [c, couleur] : repos) EXPECT_EQ(couleur, 0x000000u);
  const auto milieu = teintes_du_pseudo("aaaaaaaaaa", 0x000000, 0x000000, EffetDePseudo::Reflet, 2, true);
  std::uint32_t plus_clair = 0;
  for (auto& [c, couleur] : milieu) plus_clair = std::max(plus_clair, couleur);
  EXPECT_GT(plus_clair, 0xC0C0C0u);
  EXPECT_EQ(teintes_du_pseudo("ab", 1, 2, EffetDePseudo::Reflet, -2, true),
            teintes_du_pseudo("ab", 1, 2, EffetDePseudo::Reflet, 2, true));
  // The blur samples and the layer sets.
  EXPECT_EQ(echantillons_de_flou(1, 0).size(), 1u);
  EXPECT_FLOAT_EQ(echantillons_de_flou(1, 0)[0].alpha, 1);
  const auto e = echantillons_de_flou(0.6f, 6);
  ASSERT_EQ(e.size(), 25u);
  double reste = 1;
  for (const auto& s : e) reste *= 1 - s.alpha;
  EXPECT_NEAR(1 - reste, 0.7 * 0.6, 0.01);
  EXPECT_EQ(couches_de(EffetDePseudo::Contour, 1, 2).size(), 3u);
  EXPECT_EQ(couches_de(EffetDePseudo::Contour, 1, 2)[1].couleur, 1u);
  EXPECT_TRUE(couches_de(EffetDePseudo::Aucun, 1, 2).empty());
  // The plate's sizes.
  EXPECT_FLOAT_EQ(std::max(22 * police_affichee(PoliceDePseudo::Manuscrite).facteur, 0.0f), 28.6f);
  const auto pixel = police_affichee(PoliceDePseudo::Pixel);
  EXPECT_FLOAT_EQ(std::max(12 * pixel.facteur, pixel.minimum), 11);
}

TEST(ArretDeDegrade, CouleursEtInjection) {
  struct Cas {
    ValeurRequete arret;
    const char* svg;
  };
  const Cas cas[] = {
      {ValeurRequete::objet({{"c", "#11223380"}, {"o", 0.5}}),
       R"(<stop offset="0.5" stop-color="#112233" stop-opacity="0.5019607843137255"/>)"},
      {ValeurRequete::objet({{"c", "##abc"}}), R"(<stop offset="0" stop-color="#abc" stop-opacity="1"/>)"},
      {ValeurRequete::objet({{"c", "5865F2"}, {"o", 1}}), R"(<stop offset="1" stop-color="#5865F2" stop-opacity="1"/>)"},
      {ValeurRequete::objet({{"c", "#000\"/><image href=\"x"}}), ""},
      {ValeurRequete::objet({{"c", "red"}}), ""},
      {ValeurRequete::objet({{"c", "#12345"}}), ""},
      {ValeurRequete::objet({{"o", 0.2}}), ""},
      {ValeurRequete::objet({{"c", "#1122334G"}}), ""},
  };
  for (const Cas& c : cas) {
    std::string svg;
    EXPECT_EQ(arret_de_degrade(svg, c.arret), *c.svg != '\0');
    EXPECT_EQ(svg, c.svg);
    EXPECT_EQ(svg.find("<image"), std::string::npos);
  }
  EXPECT_EQ(echapper_attribut(R"(a"<&>')"), "a&quot;&lt;&amp;&gt;&apos;");
}

TEST(Ornements, AnneauOndeEtChoix) {
  const Hsla a{0, 0, 0.5f, 1}, b{0.6f, 1, 0.5f, 1};
  const auto zero = dessin_d_anneau(a, b, 6, 0);
  ASSERT_EQ(zero.arcs.size(), 4u);  // track, two halo arcs, one body segment
  EXPECT_EQ(zero.arcs[3].debut, zero.arcs[3].fin);
  EXPECT_EQ(zero.disques[0].position, zero.disques[1].position);
  const auto plein = dessin_d_anneau(a, b, 6, 1);
  EXPECT_EQ(plein.arcs.size(), 3u + 72u);
  EXPECT_FLOAT_EQ(plein.disques[1].position, 1);
  EXPECT_FLOAT_EQ(plein.arcs[3].fin, 1.0f / 72 + 0.002f);
  EXPECT_FLOAT_EQ(plein.arcs.back().fin, 1);
  const auto o0 = onde_d_appui(true, 0), o1 = onde_d_appui(true, 1), off = onde_d_appui(false, 0.5f);
  EXPECT_FLOAT_EQ(o0.cote, 64);
  EXPECT_FLOAT_EQ(o0.opacite, 0.55f);
  EXPECT_FLOAT_EQ(o1.cote, 96);
  EXPECT_FLOAT_EQ(o1.decalage, -16);
  EXPECT_FLOAT_EQ(o1.opacite, 0);
  EXPECT_FLOAT_EQ(off.opacite, 0);
  EXPECT_FLOAT_EQ(off.decalage, 0);
  ChoixDansLaListe c;
  choisir_dans_la_liste(c, "a");
  EXPECT_EQ(c.repetition, 0);
  choisir_dans_la_liste(c, "a");
  EXPECT_EQ(c.repetition, 2);
  choisir_dans_la_liste(c, "a");
  EXPECT_EQ(c.repetition, 0);
  choisir_dans_la_liste(c, "b");
  EXPECT_EQ(c.repetition, 0);
  EXPECT_EQ(c.choisi, "b");
}

TEST(Pigments, NuancesEtMelanges) {
  EXPECT_NEAR(nuancer_couleur(0x000000, 0.5f).l, 0.5f, 1e-6);
  EXPECT_EQ(rgb_de(nuancer_couleur(0xFFFFFF, -1)), 0x000000u);
  EXPECT_EQ(rgb_de(nuancer_couleur(0x5865F2, 0)), 0x5865F2u);
  EXPECT_EQ(rgb_de(nuancer_couleur(0x5865F2, 3)), 0xFFFFFFu);
  EXPECT_EQ(nuancer_couleur(0x808080, 0).s, 0);
  EXPECT_EQ(melange_lisible(0x000000, 0x101010), 0);  // light ink already reads
  const float t = melange_lisible(0x777777, 0x777777);
  EXPECT_GT(t, 0);
  EXPECT_LT(t, 1);
  EXPECT_TRUE(encre_claire_lisible(0x000000));
  EXPECT_FALSE(encre_claire_lisible(0xFFFFFF));
}

}  // namespace
}  // namespace orvath::composants
