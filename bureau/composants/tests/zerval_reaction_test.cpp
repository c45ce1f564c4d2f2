// Reactions: motion at the named instants, the drawing list's helpers and
// SVG output, the figure at rest, and the mapping from message reactions.
#include <gtest/gtest.h>

#include <cmath>

#include "bureau/composants/zerval/images.hpp"
#include "bureau/composants/zerval/reaction/dessin.hpp"
#include "bureau/composants/zerval/reaction/figure.hpp"
#include "bureau/composants/zerval/reaction/mouvement.hpp"
#include "bureau/ecrans/fil/genre_de_reaction.hpp"

namespace orvath::composants::zerval::reaction {
namespace {

constexpr double eps = 1e-9;

TEST(MouvementDeReaction, PosesAuxInstantsNommes) {
  struct Cas {
    GenreDeReaction genre;
    double t, b;
    Pose attendue;
    double tolerance;
  };
  const Cas cas[] = {
      // Intensity 0: the rest poses.
      {GenreDeReaction::Adorer, 1.3, 0, {}, eps},
      {GenreDeReaction::Aimer, 0.5, 0, {}, eps},
      {GenreDeReaction::NePasAimer, 0.7, 0, {0, 2, 0, 1.02, 0.95, 0, 0}, eps},
      {GenreDeReaction::Rire, 0.2, 0, {}, eps},
      {GenreDeReaction::Souligner, 0.4, 0, {}, eps},
      {GenreDeReaction::Questionner, 1.0, 0, {0, 0, -9, 1, 1, 0, 0}, eps},
      // The hop of Aimer: take-off and its top.
      {GenreDeReaction::Aimer, 0.22, 1, {0, 0, -3, 1.055, 0.9, 0, 0}, 1e-6},
      {GenreDeReaction::Aimer, 0.2199999, 1, {0, 0.8, -3, 1.06, 0.9, 0, 0}, 1e-5},
  };
  for (const auto& c : cas) {
    const Pose p = pose_de_reaction(c.genre, c.t, c.b, 0.3);
    const auto& a = c.attendue;
    SCOPED_TRACE(testing::Message() << nom_de_genre(c.genre) << " t=" << c.t << " b=" << c.b);
    EXPECT_NEAR(p.decalage_x, a.decalage_x, c.tolerance);
    EXPECT_NEAR(p.decalage_y, a.decalage_y, c.tolerance);
    EXPECT_NEAR(p.rotation, a.rotation, c.tolerance);
    EXPECT_NEAR(p.echelle_x, a.echelle_x, c.tolerance);
    EXPECT_NEAR(p.echelle_y, a.echelle_y, c.tolerance);
    EXPECT_NEAR(p.saut, a.saut, c.tolerance);
    EXPECT_NEAR(p.rebond, a.rebond, c.tolerance);
  }
  const Pose haut = pose_de_reaction(GenreDeReaction::Aimer, 0.43, 1, 0);
  EXPECT_NEAR(haut.saut, 1, 1e-12);
  EXPECT_NEAR(haut.decalage_y, -6, 1e-12);
  // Negative times and later cycles are the same point of the cycle.
  for (double dt : {1.7, -1.7, -3.4}) {
    const Pose ailleurs = pose_de_reaction(GenreDeReaction::Aimer, 0.43 + dt, 1, 0);
    EXPECT_NEAR(ailleurs.decalage_y, -6, 1e-9) << dt;
    EXPECT_NEAR(ailleurs.rotation, haut.rotation, 1e-9) << dt;
  }
  // Kinds outside 0..5 move like Adorer.
  const Pose p9 = pose_de_reaction(static_cast<GenreDeReaction>(9), 0.7, 1, 0.2);
  const Pose p0 = pose_de_reaction(GenreDeReaction::Adorer, 0.7, 1, 0.2);
  EXPECT_EQ(p9.rotation, p0.rotation);
  EXPECT_EQ(p9.echelle_x, p0.echelle_x);
}

TEST(MouvementDeReaction, BattementsEtCourbes) {
  EXPECT_NEAR(battement_de_coeur(0.066).first, 1, 1e-9);
  EXPECT_NEAR(battement_de_coeur(0.066 + 1.2).first, 1, 1e-9);
  const auto second = battement_de_coeur(0.26 + 0.072);
  EXPECT_NEAR(second.second, 0.6, 1e-9);
  EXPECT_NEAR(second.first, 0.6, 1e-9);
  for (double t = 0.5; t <= 1.2; t += 0.05) EXPECT_EQ(battement_de_coeur(t).first, 0) << t;
  EXPECT_EQ(impulsion(0), 0);
  EXPECT_EQ(impulsion(1), 0);
  EXPECT_NEAR(depassement(0), 0, eps);
  EXPECT_NEAR(depassement(1), 1, eps);
  EXPECT_GT(depassement(0.7), 1.05);
  EXPECT_NEAR(modulo(-0.5, 2), 1.5, eps);
  // A blink every 3.2 + 0.8φ seconds, the first at 0.9 + 0.7φ.
  EXPECT_EQ(clignement(0.89, 0), 0);
  EXPECT_NEAR(clignement(0.9 + 0.054, 0), 1, 1e-9);
  EXPECT_NEAR(clignement(0.9 + 3.2 + 0.054, 0), 1, 1e-9);
  EXPECT_EQ(duree_de_genre(GenreDeReaction::Questionner), 2.8);
  EXPECT_EQ(libelle_de_genre(GenreDeReaction::NePasAimer), "Ne pas aimer");
}

TEST(DessinDeReaction, AidesGeometriques) {
  DessinDeReaction d;
  const std::vector<Point> deux{{0, 0}, {1, 1}};
  remplir(d, {}, deux, 0xFFFFFF, 1);
  EXPECT_TRUE(d.empty());
  tracer(d, Transformation::echelle(2, 2), {}, true, 0xFFFFFF, 1, 3, false);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(std::get<Trait>(d[0].v).largeur, 6);
  CroquisSvg c;
  ecrire_forme_svg(c, d[0]);
  EXPECT_EQ(c.corps, R"~(<path d="Z" fill="none" stroke="#FFFFFF" stroke-opacity="1" stroke-width="6"/>)~");

  // A stadium: the arcs of each short side meet on one point.
  const auto stade = contour_arrondi(0, 0, 20, 6, 10);
  ASSERT_EQ(stade.size(), 36u);
  EXPECT_NEAR(stade[8].x, stade[9].x, 1e-12);
  EXPECT_NEAR(stade[8].y, stade[9].y, 1e-12);
  EXPECT_EQ(contour_coeur(0, 0, 10).size(), 81u);
  EXPECT_EQ(contour_ellipse(0, 0, 1, 2).size(), 48u);

  // Clipping: inside kept as it is, outside emptied, either winding.
  auto carre = std::vector<Point>{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const auto petit = contour_ellipse(5, 5, 2, 2);
  EXPECT_EQ(decouper_polygone(petit, carre).size(), 48u);
  EXPECT_TRUE(decouper_polygone(contour_ellipse(30, 30, 2, 2), carre).empty());
  std::reverse(carre.begin(), carre.end());
  EXPECT_EQ(decouper_polygone(petit, carre).size(), 48u);
  const auto moitie = decouper_polygone(std::vector<Point>{{-5, 2}, {5, 2}, {5, 8}, {-5, 8}}, carre);
  double aire = 0;
  for (std::size_t i = 0; i < moitie.size(); ++i) {
    const auto& p = moitie[i];
    const auto& q = moitie[(i + 1) % moitie.size()];
    aire += p.x * q.y - p.y * q.x;
  }
  EXPECT_NEAR(std::fabs(aire) / 2, 30, 1e-9);
}

TEST(DessinDeReaction, IdsDesHalosEtDuCorps) {
  CroquisSvg c;
  ecrire_forme_svg(c, {Halo{{50, 50}, 48, 0xFF7FB0}});
  ecrire_forme_svg(c, {Halo{{10, 10}, 4.125, 0x3FD6FF}});
  ecrire_forme_svg(c, {Corps{{{50, 18}, {74, 66}, {26, 66}}, Transformation::translation(0, 2), 0xB7F5FF, 0x3FD6FF, 0x4F8BFF}});
  ecrire_forme_svg(c, {Calque{{FormeDeDessin{Aplat{{{0, 0}, {1, 0}, {1, 1}}, 0.5, 0x0A2740}}}, 0.25}});
  EXPECT_EQ(c.defs,
            R"~(<radialGradient id="rad1" gradientUnits="userSpaceOnUse" cx="50" cy="50" r="48"><stop offset="0" stop-color="#FF7FB0" stop-opacity="0.45"/><stop offset="1" stop-color="#FF7FB0" stop-opacity="0"/></radialGradient>)~"
            R"~(<radialGradient id="rad2" gradientUnits="userSpaceOnUse" cx="10" cy="10" r="4.12"><stop offset="0" stop-color="#3FD6FF" stop-opacity="0.45"/><stop offset="1" stop-color="#3FD6FF" stop-opacity="0"/></radialGradient>)~"
            R"~(<linearGradient id="corps3" gradientUnits="userSpaceOnUse" x1="50" y1="20" x2="50" y2="82"><stop offset="0" stop-color="#B7F5FF" stop-opacity="1"/><stop offset="0.5" stop-color="#3FD6FF" stop-opacity="1"/><stop offset="1" stop-color="#4F8BFF" stop-opacity="1"/></linearGradient>)~");
  EXPECT_EQ(c.corps,
            R"~(<circle cx="50" cy="50" r="48" fill="url(#rad1)"/><circle cx="10" cy="10" r="4.12" fill="url(#rad2)"/>)~"
            R"~(<path d="M50 20L74 68L26 68Z" fill="url(#corps3)"/><g opacity="0.25"><path d="M0 0L1 0L1 1Z" fill="#0A2740" fill-opacity="0.5"/></g>)~");
}

TEST(FigureDeReaction, AuRepos) {
  // Adorer still: four hearts at rest, tilted outwards, and the heart eyes.
  ParametresDeReaction p;
  p.genre = GenreDeReaction::Adorer;
  const auto d = dessiner_reaction(p);
  const auto& halo = std::get<Halo>(d[0].v);
  EXPECT_EQ(halo.centre, (Point{50, 50}));
  EXPECT_EQ(halo.rayon, 48);
  int coeurs = 0;
  for (std::size_t i = 1; i < 5; ++i) {
    const auto& calque = std::get<Calque>(d[i].v);
    EXPECT_EQ(calque.opacite, 1);
    const auto& aplat = std::get<Aplat>(calque.formes[1].v);
    ASSERT_EQ(aplat.points.size(), 81u);
    ++coeurs;
  }
  EXPECT_EQ(coeurs, 4);
  // The first heart: rest (13, 33), size 12, turned −12·(−1) = 12 degrees.
  const auto& premier = std::get<Aplat>(std::get<Calque>(d[1].v).formes[1].v);
  const Transformation t = Transformation::translation(13, 33) * Transformation::rotation(12);
  const auto attendu = t({0, 0.42 * 12});
  EXPECT_NEAR(premier.points[0].x, attendu.x, 1e-9);
  EXPECT_NEAR(premier.points[0].y, attendu.y, 1e-9);

  // Questionner still: the question mark at (84, 17) turned 8 degrees.
  p.genre = GenreDeReaction::Questionner;
  const auto q = dessiner_reaction(p);
  const auto& dernier = std::get<Aplat>(q.back().v);
  const auto centre = (Transformation::translation(84, 17) * Transformation::rotation(8))({0.5 + 3.1, 10.5});
  EXPECT_NEAR(dernier.points[0].x, centre.x, 1e-9);
  EXPECT_NEAR(dernier.points[0].y, centre.y, 1e-9);

  // Scale 1.22 grows the halo about (50, 54).
  p.echelle = 1.22;
  const auto agrandi = dessiner_reaction(p);
  const auto& grand = std::get<Halo>(agrandi[0].v);
  EXPECT_NEAR(grand.centre.y, 54 - 4 * 1.22, 1e-9);
  EXPECT_NEAR(grand.rayon, 48 * 1.22, 1e-9);
}

TEST(FigureDeReaction, EnMouvement) {
  // Before its delay a heart is not drawn at all.
  ParametresDeReaction p{0.2, 1, 0, 1, GenreDeReaction::Adorer};
  int calques = 0;
  for (const auto& f : dessiner_reaction(p)) calques += std::holds_alternative<Calque>(f.v);
  EXPECT_EQ(calques, 1);
  // A tear at u = 0: size 4.8 and opacity 1.
  p = {0, 1, 0, 1, GenreDeReaction::Rire};
  const auto d = dessiner_reaction(p);
  const auto& larme = std::get<Calque>(d[d.size() - 2].v);
  EXPECT_NEAR(larme.opacite, 1, 1e-12);
  const auto& contour = std::get<Aplat>(larme.formes[0].v).points;
  ASSERT_EQ(contour.size(), 57u);
  EXPECT_NEAR(contour[20].x - contour[0].x, 0.5 * 4.8, 1e-9);
  // Eyes at the peak of a blink keep 8 % of their height.
  DessinDeReaction oeil;
  dessiner_oeil(oeil, {}, {40, 50}, 10, 20, 4, {0, 0}, 1);
  const auto& blanc = std::get<Aplat>(oeil[0].v).points;
  EXPECT_NEAR(blanc[12].y - 50, 0.08 * 10, 1e-9);
}

TEST(GenreDeReactionDuTexte, ComparaisonExacte) {
  using ecrans::fil::genre_de_reaction_du_texte;
  const std::pair<std::string_view, std::optional<GenreDeReaction>> cas[] = {
      {"\u2764", GenreDeReaction::Adorer},        {"\u2764\uFE0F", GenreDeReaction::Adorer},
      {"\U0001F44D", GenreDeReaction::Aimer},     {"\U0001F44E", GenreDeReaction::NePasAimer},
      {"\U0001F602", GenreDeReaction::Rire},      {"\u203C", GenreDeReaction::Souligner},
      {"\u203C\uFE0F", GenreDeReaction::Souligner}, {"\u2753", GenreDeReaction::Questionner},
      {"\U0001F44D\U0001F3FD", std::nullopt},      {"\u2764 ", std::nullopt},
      {"", std::nullopt},                          {"?", std::nullopt},
  };
  for (const auto& [texte, genre] : cas) EXPECT_EQ(genre_de_reaction_du_texte(texte), genre) << texte;
}

}  // namespace
}  // namespace orvath::composants::zerval::reaction
