// The Lottie subset: reading (integers and reals kept apart, malformed
// pieces skipped), evaluation at a frame, geometry and trims, and frames
// drawn with cairo.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "bureau/apparence/lottie/evaluation.hpp"
#include "bureau/apparence/lottie/rendu.hpp"
#include "bureau/hote/animation_embarquee.hpp"

namespace orvath::apparence::lottie {
namespace {

ValeurRequete json(std::string_view t) {
  auto v = donnees::lire_json_general(t);
  EXPECT_TRUE(v) << t;
  return v ? *v : ValeurRequete();
}

ProprieteAnimee propriete(std::string_view t, std::vector<float> defauts = {7}) {
  const auto v = json(t);
  return lire_propriete(&v, std::move(defauts));
}

TEST(LectureLottie, Proprietes) {
  struct Cas {
    const char* json;
    bool animee;
    std::vector<float> statique;
  };
  const Cas cas[] = {
      {R"({"a":1.0,"k":[{"t":0,"s":[1]}]})", false, {}},  // a real 1.0 is not animated
      {R"({"a":1,"k":[{"t":0,"s":[1]}]})", true, {}},
      {R"({"a":1,"k":[{"s":[1]}]})", false, {7}},          // no keyframe reads: the defaults
      {R"({"a":1,"k":5})", false, {7}},
      {R"({"a":0,"k":{"x":1}})", false, {}},               // neither number nor array
      {R"({"a":0,"k":[1,"x",3]})", false, {1, 3}},
      {R"({"k":2.5})", false, {2.5f}},
      {R"({"a":0})", false, {7}},
      {R"(3)", false, {7}},
  };
  for (const auto& c : cas) {
    const auto p = propriete(c.json);
    EXPECT_EQ(p.animee(), c.animee) << c.json;
    if (!c.animee) {
      EXPECT_EQ(p.statique, c.statique) << c.json;
    }
  }
  const auto p = propriete(R"({"a":1,"k":[{"t":0,"s":[1],"h":1,"o":{"x":[0.4],"y":0},"i":{"x":0.6,"y":[1]}},{"t":5,"s":2,"h":1.0,"o":{"x":[]}}]})");
  ASSERT_EQ(p.cles.size(), 2u);
  EXPECT_TRUE(p.cles[0].h);
  EXPECT_FALSE(p.cles[1].h);
  EXPECT_EQ(p.cles[0].o, (Poignee{0.4f, 0}));
  EXPECT_EQ(p.cles[0].i, (Poignee{0.6f, 1}));
  EXPECT_FALSE(p.cles[1].o);
  EXPECT_EQ(p.cles[1].s, std::vector<float>{2});
}

TEST(LectureLottie, CalquesEtFormes) {
  const auto calques = lire_calques(json(R"([
    {"ty":4,"ip":3,"ks":{"o":{"a":0,"k":50}},"shapes":[
      {"ty":"gr","it":[{"ty":"el","s":{"a":0,"k":[4,4]}},{"ty":"tr","o":{"a":0,"k":20}},{"ty":"tr","o":{"a":0,"k":90}},{"ty":"zz"}]},
      {"ty":"sh","ks":{"a":1,"k":[{"s":[{"v":[[0,0]]}]},{"t":"1","s":[]}]}},
      {"ty":"sh","ks":{"a":0,"k":[{"v":[[0,0],[1,2]],"i":[[0,0]],"o":[],"c":true}]}},
      {"ty":"sh","ks":{"a":0,"k":[]}},
      {"ty":"sr","sy":2.0},{"ty":"sr","sy":258},
      {"ty":"fl","r":2},{"ty":"fl","r":2.0},
      {"ty":"gf","t":2,"g":{"p":3,"k":{"a":0,"k":[0,1,0,0]}}},{"ty":"gs","t":2.0,"g":{"p":-1}},
      {"ty":"st","lc":2,"lj":3.0,"ml":1.5,"d":[{"n":"d","v":{"k":4}},{"n":"o","v":{"k":2}},{"n":"g","v":{"k":3}}]},
      {"ty":"tm"},{"ty":"xyz"},{"ty":4}]},
    {"ty":3},{"ty":4.0},{"ty":4,"shapes":{}}])"));
  ASSERT_EQ(calques.size(), 2u);
  const auto& c = calques[0];
  EXPECT_EQ(c.entree, 3);
  EXPECT_TRUE(std::isinf(c.sortie));
  EXPECT_EQ(c.transformation.opacite.statique, std::vector<float>{50});
  EXPECT_EQ(c.transformation.echelle.statique, (std::vector<float>{100, 100}));
  ASSERT_EQ(c.formes.size(), 10u);
  const auto& g = std::get<Groupe>(c.formes[0].v);
  EXPECT_EQ(g.elements.size(), 1u);
  EXPECT_EQ(g.transformation->opacite.statique, std::vector<float>{20});  // the first "tr"
  const auto& ch = std::get<Chemin>(c.formes[1].v);
  EXPECT_EQ(ch.trace.statique.v.size(), 2u);
  EXPECT_TRUE(ch.trace.statique.ferme);
  EXPECT_EQ(std::get<Etoile>(c.formes[2].v).type, 1);
  EXPECT_EQ(std::get<Etoile>(c.formes[3].v).type, 2);  // the low byte of 258
  EXPECT_EQ(std::get<Remplissage>(c.formes[4].v).regle, RegleDeRemplissage::PairImpair);
  EXPECT_EQ(std::get<Remplissage>(c.formes[5].v).regle, RegleDeRemplissage::NonNul);
  EXPECT_TRUE(std::get<Degrade>(c.formes[6].v).degrade.radial);
  EXPECT_EQ(std::get<Degrade>(c.formes[6].v).degrade.nombre_d_arrets, 3u);
  EXPECT_FALSE(std::get<Degrade>(c.formes[7].v).degrade.radial);
  EXPECT_EQ(std::get<Degrade>(c.formes[7].v).degrade.nombre_d_arrets, 0u);
  const auto& st = std::get<Contour>(c.formes[8].v).style;
  EXPECT_EQ(st.bout, Bout::Rond);
  EXPECT_EQ(st.jointure, Jointure::Onglet);
  EXPECT_EQ(st.limite_d_onglet, 1.5f);
  ASSERT_EQ(st.tirets.size(), 2u);
  EXPECT_EQ(st.tirets[0].statique, std::vector<float>{4});
  EXPECT_EQ(st.tirets[1].statique, std::vector<float>{3});
  EXPECT_EQ(st.decalage_des_tirets->statique, std::vector<float>{2});
  EXPECT_EQ(std::get<Rognage>(c.formes[9].v).fin.statique, std::vector<float>{100});
  EXPECT_TRUE(calques[1].formes.empty());
}

TEST(EvaluationLottie, ValeursAnimees) {
  const auto p = propriete(R"({"a":1,"k":[{"t":0,"s":[0]},{"t":10,"s":[100]}]})");
  EXPECT_EQ(evaluer_propriete(p, 5), std::vector<float>{50});
  EXPECT_EQ(evaluer_propriete(p, -3), std::vector<float>{0});
  EXPECT_EQ(evaluer_propriete(p, 12), std::vector<float>{100});
  const auto tenue = propriete(R"({"a":1,"k":[{"t":0,"s":[0],"h":1},{"t":10,"s":[100]}]})");
  EXPECT_EQ(evaluer_propriete(tenue, 9.9f), std::vector<float>{0});
  const auto double_ = propriete(R"({"a":1,"k":[{"t":0,"s":[0]},{"t":4,"s":[1]},{"t":4,"s":[2]}]})");
  EXPECT_EQ(evaluer_propriete(double_, 5), std::vector<float>{2});
  const auto court = propriete(R"({"a":1,"k":[{"t":0,"s":[10,20,30]},{"t":2,"s":[20]}]})");
  EXPECT_EQ(evaluer_propriete(court, 1), (std::vector<float>{15, 10, 15}));
  EXPECT_NEAR(courbe_bezier_temps(0.45f, 0, 0.55f, 1, 0.5f), 0.5f, 1e-4);
  const auto facile = propriete(R"({"a":1,"k":[{"t":0,"s":[0],"o":{"x":[0.42],"y":[0]},"i":{"x":[0.58],"y":[1]}},{"t":10,"s":[1]}]})");
  EXPECT_LT(evaluer_propriete(facile, 2)[0], 0.2f);
  EXPECT_NEAR(evaluer_propriete(facile, 5)[0], 0.5f, 1e-3);

  TransformationLottie t;
  t.position.statique = {10, 20};
  t.echelle.statique = {200};  // one value: no vertical scale
  t.opacite.statique = {150};
  auto [m, o] = matrice_de_transformation(t, 0);
  EXPECT_EQ(m, (MatriceAffine{2, 0, 0, 0, 10, 20}));
  EXPECT_EQ(o, 1);
  t.echelle.statique = {100, 100};
  t.rotation.statique = {90};
  t.ancre.statique = {1, 0};
  auto [r, _] = matrice_de_transformation(t, 0);
  const PointF q = r({2, 0});
  EXPECT_NEAR(q.x, 10, 1e-5);
  EXPECT_NEAR(q.y, 21, 1e-5);  // clockwise on screen
}

TEST(EvaluationLottie, Geometrie) {
  Ellipse e;
  e.taille.statique = {0, 10};
  EXPECT_FALSE(trace_de_forme({e}, 0));
  e.taille.statique = {10, 10};
  const auto te = trace_de_forme({e}, 0);
  ASSERT_TRUE(te);
  EXPECT_EQ(te->points[0], (PointF{0, -5}));
  EXPECT_EQ(te->verbes.back(), Verbe::Fermer);
  Etoile polygone;
  polygone.type = 2;
  polygone.rayon_exterieur.statique = {};
  polygone.points.statique = {4.5f};  // rounds to 5
  const auto tp = trace_de_forme({polygone}, 0);
  ASSERT_TRUE(tp);
  EXPECT_EQ(tp->points.size(), 5u);
  for (auto p : tp->points) EXPECT_EQ(p, (PointF{0, 0}));
  Etoile etoile;
  etoile.rayon_exterieur.statique = {10};
  etoile.rayon_interieur.statique = {4};
  etoile.points.statique = {5};
  const auto ts = trace_de_forme({etoile}, 0);
  ASSERT_EQ(ts->points.size(), 10u);
  EXPECT_NEAR(ts->points[0].y, -10, 1e-5);
  EXPECT_NEAR(std::hypot(ts->points[1].x, ts->points[1].y), 4, 1e-5);
  Rectangle rc;
  rc.taille.statique = {10, 4};
  rc.arrondi.statique = {9};
  const auto tr = trace_de_forme({rc}, 0);
  EXPECT_EQ(tr->points[0], (PointF{5, 0}));  // radius clamped to 2
  Chemin seul;
  seul.trace.statique.v = {{1, 1}};
  EXPECT_FALSE(trace_de_forme({seul}, 0));

  // Trims of a closed square of side 10.
  ConstructeurDeTrace c;
  c.deplacer({0, 0});
  c.ligne({10, 0});
  c.ligne({10, 10});
  c.ligne({0, 10});
  c.fermer();
  const Trace carre = *std::move(c).finir();
  const auto entier = rogner_trace(carre, 0, 1, 0);
  EXPECT_EQ(entier->verbes, carre.verbes);
  const auto milieu = rogner_trace(carre, 0.25f, 0.75f, 0);
  ASSERT_TRUE(milieu);
  EXPECT_EQ(milieu->points.front(), (PointF{10, 0}));
  EXPECT_EQ(milieu->points.back(), (PointF{0, 10}));
  EXPECT_EQ(rogner_trace(carre, 0.8f, 0.2f, 0)->points, rogner_trace(carre, 0.2f, 0.8f, 0)->points);
  const auto tourne = rogner_trace(carre, 0.25f, 0.75f, 0.5f);  // half a turn: from 30 to 50, wrapping
  ASSERT_TRUE(tourne);
  EXPECT_EQ(tourne->points.front(), (PointF{0, 10}));
  EXPECT_EQ(tourne->points.back(), (PointF{10, 0}));
  EXPECT_EQ(std::count(tourne->verbes.begin(), tourne->verbes.end(), Verbe::Deplacer), 2);
  EXPECT_FALSE(rogner_trace(carre, 0.5f, 0.50005f, 0));

  StyleDeTrait s;
  s.tirets = {propriete(R"({"k":4})"), propriete(R"({"k":2})"), propriete(R"({"k":1})")};
  const auto t = evaluer_trait(s, 0);
  EXPECT_EQ(t.tirets->longueurs, (std::vector<float>{4, 2, 1, 4, 2, 1}));
  s.tirets = {propriete(R"({"k":0})"), propriete(R"({"k":-2})")};
  EXPECT_FALSE(evaluer_trait(s, 0).tirets);
  s.largeur.statique = {-3};
  EXPECT_EQ(evaluer_trait(s, 0).largeur, 0);
}

std::shared_ptr<const AnimationLottie> animation(std::string_view calques, int w = 100, int h = 100) {
  return bureau::lire_animation_lottie(fmt::format(R"~({{"w":{},"h":{},"op":120,"layers":{}}})~", w, h, calques));
}

// Straight RGBA of one pixel.
std::array<int, 4> pixel(const PixmapLottie& p, int x, int y) {
  const auto bgra = composants::bgra_droit(p.octets, p.largeur, p.hauteur);
  const auto* o = &bgra[(static_cast<std::size_t>(y) * p.largeur + x) * 4];
  return {o[2], o[1], o[0], o[3]};
}

TEST(RenduLottie, Images) {
  const auto carre_rouge = animation(
      R"([{"ty":4,"ip":0,"op":120,"shapes":[{"ty":"rc","p":{"k":[50,50]},"s":{"k":[100,100]}},{"ty":"fl","c":{"k":[1,0,0]}}]}])");
  for (float image : {0.0f, 119.5f, 120.0f}) {
    auto p = PixmapLottie::vides(10, 10);
    rendre_image_lottie(*carre_rouge, false, p, image, 1);
    EXPECT_EQ(pixel(p, 5, 5), (std::array<int, 4>{image < 120 ? 255 : 0, 0, 0, image < 120 ? 255 : 0})) << image;
  }
  // [path A, fill F, path B, stroke S]: S paints A and B, F only A, on top.
  const auto ordre = animation(R"([{"ty":4,"shapes":[
      {"ty":"rc","p":{"k":[25,50]},"s":{"k":[20,20]}},{"ty":"fl","c":{"k":[0,0,1,1]}},
      {"ty":"rc","p":{"k":[75,50]},"s":{"k":[20,20]}},{"ty":"st","c":{"k":[0,1,0,1]},"w":{"k":30}}]}])");
  auto p = PixmapLottie::vides(100, 100);
  rendre_image_lottie(*ordre, false, p, 0, 1);
  EXPECT_EQ(pixel(p, 25, 50), (std::array<int, 4>{0, 0, 255, 255}));
  EXPECT_EQ(pixel(p, 75, 50), (std::array<int, 4>{0, 255, 0, 255}));
  EXPECT_EQ(pixel(p, 25, 30), (std::array<int, 4>{0, 255, 0, 255}));
  // A gradient of two stops, red opaque to blue transparent.
  const auto degrade = animation(R"([{"ty":4,"shapes":[{"ty":"rc","p":{"k":[50,50]},"s":{"k":[100,100]}},
      {"ty":"gf","t":1,"s":{"k":[0,0]},"e":{"k":[100,0]},"g":{"p":2,"k":{"k":[0,1,0,0,1,0,0,1,0,1,1,0]}}}]}])");
  p = PixmapLottie::vides(100, 1);
  rendre_image_lottie(*degrade, false, p, 0, 1);
  EXPECT_GE(pixel(p, 0, 0)[0], 250);
  EXPECT_GT(pixel(p, 0, 0)[3], 250);
  EXPECT_LT(pixel(p, 99, 0)[3], 5);
  const auto court = animation(R"([{"ty":4,"shapes":[{"ty":"rc","p":{"k":[50,50]},"s":{"k":[100,100]}},
      {"ty":"gf","g":{"p":2,"k":{"k":[0,1,0,0,1,0,0]}},"e":{"k":[100,0]}}]}])");
  p = PixmapLottie::vides(10, 10);
  rendre_image_lottie(*court, false, p, 0, 1);
  EXPECT_EQ(pixel(p, 5, 5)[3], 0);
  // Plate fitting: 600 × 80 into 300 × 60, k = 0.75, cut on the left.
  const auto plein = animation(
      R"([{"ty":4,"shapes":[{"ty":"rc","p":{"k":[300,40]},"s":{"k":[600,80]}},{"ty":"fl","c":{"k":[1,1,1,1]}}]}])", 600, 80);
  p = PixmapLottie::vides(300, 60);
  rendre_image_lottie(*plein, true, p, 0, 1);
  EXPECT_EQ(pixel(p, 75, 30)[3], 0);
  EXPECT_EQ(pixel(p, 165, 30)[3], 255);
  EXPECT_EQ(pixel(p, 120, 30)[3], 128);
  EXPECT_EQ(pixel(p, 299, 59)[3], 255);
}

TEST(RenduLottie, ConversionVersLeRendu) {
  auto p = PixmapLottie::vides(2, 1);
  p.octets = {0, 0, 128, 128, 0, 0, 0, 0};
  const auto a = vers_image_de_rendu(p);
  const auto b = vers_image_de_rendu(p);
  EXPECT_EQ(a->octets(), (std::vector<std::uint8_t>{0, 0, 255, 128, 0, 0, 0, 0}));
  EXPECT_NE(a->id(), b->id());
  p.octets.resize(4);
  EXPECT_DEATH(vers_image_de_rendu(p), "la taille de l'image");
}

}  // namespace
}  // namespace orvath::apparence::lottie
