// The mascot's SVG text, byte for byte: numbers, ids, primitives, the whole
// picture at rest and the computed season paths.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "bureau/composants/zerval/croquis_svg.hpp"
#include "bureau/composants/zerval/figure.hpp"
#include "bureau/composants/zerval/saisons.hpp"

namespace orvath::composants::zerval {
namespace {

std::size_t compter(const std::string& texte, std::string_view motif) {
  std::size_t n = 0;
  for (auto p = texte.find(motif); p != std::string::npos; p = texte.find(motif, p + 1)) ++n;
  return n;
}

TEST(NombreSvg, DeuxDecimalesAuPlusSansZerosNiMoinsZero) {
  const std::pair<float, const char*> cas[] = {
      {-0.001f, "0"},   {-0.004f, "0"},     {100, "100"},       {155.2f, "155.2"}, {163.136f, "163.14"},
      {2.675f, "2.67"}, {1.8f, "1.8"},      {12.5f, "12.5"},    {0.125f, "0.12"},  {0.375f, "0.38"},
      {-3.5f, "-3.5"},  {-0.006f, "-0.01"}, {1e-9f, "0"},       {0.1f, "0.1"},     {99.995f, "100"},
      {-12.05f, "-12.05"}, {1234567.f, "1234567"},
  };
  for (const auto& [x, attendu] : cas) EXPECT_EQ(nombre_svg(x), attendu) << x;
  EXPECT_EQ(nombre_court(100), "100");
  EXPECT_EQ(nombre_court(0.8f), "0.8");
  EXPECT_EQ(nombre_court(97.6f), "97.6");
  EXPECT_EQ(nombre_court(96.4f), "96.4");
  EXPECT_EQ(couleur_svg(0x0A2740), "#0A2740");
  EXPECT_EQ(couleur_svg(0x00000F), "#00000F");
}

TEST(CroquisSvg, UnCompteurPourTousLesIdsDeLImage) {
  CroquisSvg c;
  EXPECT_EQ(filtre_flou(c, 9.6f), "flou1");
  EXPECT_EQ(filtre_flou(c, 3.6f), "flou2");
  const std::array<ArretDeDegrade, 1> a{{{0, 0xFFFFFF, 1}}};
  EXPECT_EQ(degrade_lineaire(c, a, 0, 240), "lin3");
  EXPECT_EQ(filtre_pale(c), "pale4");
  EXPECT_EQ(filtre_ombre(c), "ombre5");
  EXPECT_EQ(degrade_radial(c, a, 50, 50, 60), "rad6");
  EXPECT_EQ(c.defs.find("flou1"), c.defs.find("<filter") + 12);
}

TEST(CroquisSvg, Primitives) {
  EXPECT_EQ(ellipse(0xFFFFFF, 80, 104, 22, 28),
            R"~(<ellipse cx="80" cy="104" rx="11" ry="14" fill="#FFFFFF" fill-opacity="1"/>)~");
  EXPECT_EQ(cercle(0x0A2740, 82, 106, 5.5f, 1), R"~(<circle cx="82" cy="106" r="5.5" fill="#0A2740" fill-opacity="1"/>)~");
  EXPECT_EQ(trait("M1 2L3 4", 0xE8EEF7, 0.5f, 4),
            R"~(<path d="M1 2L3 4" fill="none" stroke="#E8EEF7" stroke-opacity="0.5" stroke-width="4" stroke-linecap="round" stroke-linejoin="round"/>)~");
  CroquisSvg c;
  const std::array<ArretDeDegrade, 2> a{{{0, 0x3BD6FF, 0.32f}, {1, 0x3BD6FF, 0}}};
  degrade_radial(c, a, 50, 50, 55);
  EXPECT_EQ(c.defs,
            R"~(<radialGradient id="rad1" gradientUnits="userSpaceOnUse" cx="50" cy="50" r="55">)~"
            R"~(<stop offset="0" stop-color="#3BD6FF" stop-opacity="0.32"/><stop offset="1" stop-color="#3BD6FF" stop-opacity="0"/></radialGradient>)~");
  c.corps = "<g/>";
  const auto doc = document_svg(std::move(c), "0 0 100 100", 24.5f, 24.5f);
  EXPECT_TRUE(doc.starts_with(
      R"~(<svg xmlns="http://www.w3.org/2000/svg" width="24.5" height="24.5" viewBox="0 0 100 100"><defs><radialGradient id="rad1")~"))
      << doc;
  EXPECT_TRUE(doc.ends_with("</radialGradient></defs><g/></svg>")) << doc;
}

TEST(Zerval, ImageCompleteAuRepos) {
  const std::string attendu =
      R"~(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="205" viewBox="0 0 200 205"><defs><filter id="flou1" x="-60%" y="-60%" width="220%" height="220%"><feGaussianBlur stdDeviation="9.6"/></filter><filter id="flou2" x="-60%" y="-60%" width="220%" height="220%"><feGaussianBlur stdDeviation="3.6"/></filter><linearGradient id="lin3" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="0" y2="240"><stop offset="0" stop-color="#B7F5FF" stop-opacity="1"/><stop offset="0.5" stop-color="#3FD6FF" stop-opacity="1"/><stop offset="1" stop-color="#5A6CFF" stop-opacity="0.15"/></linearGradient></defs><circle cx="100" cy="104" r="62" fill="#3FD6FF" opacity="0.3" filter="url(#flou1)"/><path d="M100 148C80 162 90 178 100 188C110 178 120 162 100 148Z" fill="#3FD6FF" opacity="0.32" filter="url(#flou2)"/><path d="M100 40C150 60 168 110 150 140C135 165 65 165 50 140C32 110 50 60 100 40Z" fill="url(#lin3)" stroke="#DFFAFF" stroke-opacity="0.5" stroke-width="1.5" opacity="1"/><ellipse cx="80" cy="104" rx="11" ry="14" fill="#FFFFFF" fill-opacity="1"/><circle cx="82" cy="106" r="5.5" fill="#0A2740" fill-opacity="1"/><circle cx="84" cy="103" r="1.8" fill="#FFFFFF" fill-opacity="1"/><ellipse cx="120" cy="104" rx="11" ry="14" fill="#FFFFFF" fill-opacity="1"/><circle cx="122" cy="106" r="5.5" fill="#0A2740" fill-opacity="1"/><circle cx="124" cy="103" r="1.8" fill="#FFFFFF" fill-opacity="1"/></svg>)~";
  EXPECT_EQ(svg_zerval(std::nullopt, Attitude::Repos, false, 240), attendu);
}

TEST(Zerval, TraitsParAttitudeEtSaison) {
  struct Cas {
    std::optional<Saison> saison;
    Attitude attitude;
    bool parle;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  const Cas cas[] = {
      {std::nullopt, Attitude::Somnole, false,
       {R"~(stroke-width="1.5" opacity="0.8"/>)~", R"~(rx="11" ry="5")~"},
       {"#0A2740", "#FF7A9C"}},
      {Saison::Hiver, Attitude::Contente, false,
       {R"~(<path d="M68 111Q80 82.2 92 111" fill="none" stroke="#1E4A73")~", "#FF8FB1",
        R"~(<path d="M87 124L113 124Q100 146.8 87 124Z" fill="#1E4A73"/>)~",
        R"~(<path d="M160 58.8L163.14 66.86L171.2 70L163.14 73.14L160 81.2L156.86 73.14L148.8 70L156.86 66.86Z" fill="#FFFFFF"/>)~"},
       {"#FF7A9C"}},
      {Saison::Hiver, Attitude::Contente, true, {R"~(M87 121L113 121Q100 155.2 87 121Z)~"}, {}},
      {Saison::Automne, Attitude::Dort, false,
       {R"~(<filter id="pale2"><feColorMatrix type="saturate" values="0.45"/></filter>)~", R"~(<g filter="url(#pale2)">)~",
        R"~(fill="#5B7495" opacity="0.18" filter="url(#flou1)")~", "M144 58H158L144 74H158"},
       {"#FF7A9C", "#5A2A0E"}},
      {Saison::Ete, Attitude::Ecoute, true,
       {R"~(<circle cx="100" cy="104" r="58" fill="none" stroke="#FFB347" stroke-width="2" opacity="0.35"/>)~",
        R"~(<ellipse cx="100" cy="131" rx="5.5" ry="7.5" fill="#5A2A0E")~", R"~(cx="80" cy="102" rx="12" ry="16")~",
        R"~(<circle cx="80" cy="102" r="6.5" fill="#3A1A05")~"},
       {}},
      {Saison::Printemps, Attitude::Reflechit, false,
       {R"~(<ellipse cx="86" cy="98")~", R"~(<circle cx="90" cy="94" r="5.5")~",
        R"~(<rect x="98" y="128.25" width="12" height="3.5" rx="1.75" fill="#3B2350" transform="rotate(-8 104 130)"/>)~",
        R"~(<circle cx="168" cy="120" r="4.8" fill="#3FD6FF" filter="url(#flou3)"/>)~", R"~(fill="#B28CFF" opacity="0.3")~"},
       {}},
      {std::nullopt, Attitude::Alerte, false,
       {R"~(<rect x="162" y="30" width="8" height="21" rx="4" fill="#FFF6C2"/><circle cx="166" cy="60" r="4.4" fill="#FFF6C2"/>)~",
        R"~(rx="14" ry="14")~", R"~(r="5" fill="#3A2A00")~"},
       {"#FF7A9C"}},
  };
  for (const auto& c : cas) {
    const auto svg = svg_zerval(c.saison, c.attitude, c.parle, 240);
    for (const auto& p : c.present) EXPECT_NE(svg.find(p), std::string::npos) << p << "\n" << svg;
    for (const auto& a : c.absent) EXPECT_EQ(svg.find(a), std::string::npos) << a;
  }
}

TEST(Saisons, RayonsDuSoleilCalcules) {
  EXPECT_EQ(rayons_du_soleil(),
            "M81.22 48.21Q88.25 21.55 100 8Q111.75 21.55 118.78 48.21Q140.13 30.78 157.6 26.72Q159.14 44.59 149.16 "
            "70.29Q176.68 68.73 193.2 75.72Q183.94 91.08 160.76 106Q183.94 120.92 193.2 136.28Q176.68 143.27 149.16 "
            "141.71Q159.14 167.41 157.6 185.28Q140.13 181.22 118.78 163.79Q111.75 190.45 100 204Q88.25 190.45 81.22 "
            "163.79Q59.87 181.22 42.4 185.28Q40.86 167.41 50.84 141.71Q23.32 143.27 6.8 136.28Q16.06 120.92 39.24 "
            "106Q16.06 91.08 6.8 75.72Q23.32 68.73 50.84 70.29Q40.86 44.59 42.4 26.72Q59.87 30.78 81.22 48.21Z");
}

TEST(Saisons, FloconArcEnCielEtFeuille) {
  const auto bras = bras_du_flocon();
  EXPECT_EQ(bras.substr(0, 61), "M100 106L100 19M100 46.84L84.01 30.85M100 46.84L115.99 30.85M");
  EXPECT_EQ(compter(bras, "M"), 18u);

  const auto hiver = svg_zerval(Saison::Hiver, Attitude::Repos, false, 240);
  EXPECT_NE(hiver.find(R"~(<linearGradient id="lin2" gradientUnits="userSpaceOnUse" x1="0" y1="11" x2="0" y2="201">)~"),
            std::string::npos);
  EXPECT_NE(hiver.find(R"~(M100 60L139.84 83L139.84 129L100 152L60.16 129L60.16 83Z" fill="url(#lin3)")~"), std::string::npos);

  const auto printemps = svg_zerval(Saison::Printemps, Attitude::Repos, false, 240);
  EXPECT_NE(printemps.find(R"~(<path d="M18 166A82 82 0 0 1 182 166" fill="none" stroke="#FF5E62" stroke-width="10.6"/>)~"),
            std::string::npos);
  EXPECT_NE(printemps.find(R"~(<filter id="ombre2")~"), std::string::npos);
  EXPECT_EQ(compter(printemps, R"~(<g filter="url(#ombre2)">)~"), 2u);
  EXPECT_NE(printemps.find(R"~(<ellipse cx="167.48" cy="176.5" rx="13.52" ry="10.5")~"), std::string::npos);

  const auto ete = svg_zerval(Saison::Ete, Attitude::Repos, false, 240);
  for (const char* id : {"flou2", "rad3", "lin4", "flou5", "rad6", "lin7"})
    EXPECT_NE(ete.find(std::string("id=\"") + id + "\""), std::string::npos) << id;
  EXPECT_NE(ete.find(R"~(cx="84.32" cy="74.64" r="120")~"), std::string::npos);

  const auto automne = svg_zerval(Saison::Automne, Attitude::Repos, false, 240);
  const auto groupe = automne.find(R"~(<g transform="rotate(30 100 110)">)~");
  const auto tige = automne.find("M100 175.33Q101.09");
  const auto feuille = automne.find("M100 13.09C113.07");
  const auto nervures = automne.find("M100 182.96L100 139.4");
  const auto fin = automne.find("</g>", nervures);
  ASSERT_NE(groupe, std::string::npos);
  EXPECT_LT(groupe, tige);
  EXPECT_LT(tige, feuille);
  EXPECT_LT(feuille, nervures);
  EXPECT_NE(fin, std::string::npos);
  for (const char* id : {"flou2", "rad3", "lin4"})
    EXPECT_NE(automne.find(std::string("id=\"") + id + "\""), std::string::npos) << id;
}

TEST(Zerval, CleEtFormePubliee) {
  EXPECT_EQ(cle_zerval(Saison::Hiver, Attitude::Contente, false, 24), "zerval-Some(Hiver)-Contente-false-96");
  EXPECT_EQ(cle_zerval(std::nullopt, Attitude::Dort, true, 24.125f), "zerval-None-Dort-true-97");
  const std::pair<std::optional<std::string_view>, std::optional<Saison>> formes[] = {
      {"spring", Saison::Printemps}, {"summer", Saison::Ete},  {"autumn", Saison::Automne}, {"winter", Saison::Hiver},
      {"Spring", std::nullopt},      {"été", std::nullopt},    {"", std::nullopt},          {std::nullopt, std::nullopt},
  };
  for (const auto& [texte, saison] : formes) EXPECT_EQ(lire_forme_veyla(texte), saison);
}

}  // namespace
}  // namespace orvath::composants::zerval
