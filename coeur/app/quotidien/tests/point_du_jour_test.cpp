// The briefing's sentence about the day's appointments and its orderings.

#include "coeur/app/quotidien/point_du_jour.hpp"

#include <gtest/gtest.h>

#include "coeur/app/commun/tests/outils_codecs.hpp"

namespace orvath::coeur::quotidien {
namespace {

using essais::unix_utc;

TEST(PointDuJour, JoindreAvecEt) {
  using V = std::vector<std::string>;
  EXPECT_EQ(joindre_avec_et(V{}), "");
  EXPECT_EQ(joindre_avec_et(V{"A"}), "A");
  EXPECT_EQ(joindre_avec_et(V{"A", "B"}), "A et B");
  EXPECT_EQ(joindre_avec_et(V{"A", "B", "C"}), "A, B et C");
  EXPECT_EQ(joindre_avec_et(V{"", ""}), " et ");
}

TEST(PointDuJour, PhraseDesRendezVous) {
  const double dix_heures = unix_utc(2024, 3, 12, 10);
  auto a = [](std::string titre, double debut, bool journee = false) {
    return RendezVousDuPoint{std::move(titre), debut, debut + 3600, journee};
  };
  struct Cas {
    std::string_view prefixe;
    std::vector<RendezVousDuPoint> rendez_vous;
    std::int64_t decalage;
    std::string_view phrase;
  };
  const Cas cas[] = {
      {"Demain", {a("X", unix_utc(2024, 3, 13, 14))}, 0, "Demain, un rendez-vous : X à 14 h."},
      {"Aujourd'hui",
       {a("Dentiste", unix_utc(2024, 3, 12, 9, 30) + 3600), a("Réunion", dix_heures - 60)},
       -3600,
       "Aujourd'hui, 2 rendez-vous : Dentiste à 9 h 30 et Réunion, en ce moment."},
      {"Aujourd'hui",
       {a("Dentiste", unix_utc(2024, 3, 12, 9)), a("Réunion", unix_utc(2024, 3, 12, 10, 30)),
        a("Cours", unix_utc(2024, 3, 12), true), a("D", dix_heures), a("E", dix_heures)},
       0,
       "Aujourd'hui, 5 rendez-vous : Dentiste, en ce moment, Réunion à 10 h 30 et Cours, toute la "
       "journée, et 2 autres."},
      {"Ce soir",
       {a("A", dix_heures + 60), a("B", dix_heures + 120), a("C", dix_heures + 180), a("D", dix_heures)},
       0,
       "Ce soir, 4 rendez-vous : A à 10 h 01, B à 10 h 02 et C à 10 h 03, et 1 autre."},
      {"Aujourd'hui",
       {a("A", dix_heures + 60), a("B", dix_heures + 120), a("C", dix_heures + 180)},
       0,
       "Aujourd'hui, 3 rendez-vous : A à 10 h 01, B à 10 h 02 et C à 10 h 03."},
      // Started a minute ago and already over: still "en ce moment".
      {"Aujourd'hui",
       {RendezVousDuPoint{"X", dix_heures - 60, dix_heures - 30, false}},
       0,
       "Aujourd'hui, un rendez-vous : X, en ce moment."},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(phrase_des_rendez_vous(c.prefixe, c.rendez_vous, c.decalage, dix_heures), c.phrase);
  }
}

TEST(PointDuJour, OrdresStables) {
  std::vector<RendezVousDuPoint> rdv = {{"b", 20, 0, false}, {"a1", 10, 0, false}, {"a2", 10, 0, true}};
  trier_rendez_vous_du_point(rdv);
  EXPECT_EQ(rdv[0].titre + rdv[1].titre + rdv[2].titre, "a1a2b");

  const EntreeDAgenda e1{"e1", {}, {}, {}, {}, 5, 0, false}, e2{"e2", {}, {}, {}, {}, 1, 0, false},
      e3{"e3", {}, {}, {}, {}, 5, 0, false};
  std::vector<const EntreeDAgenda*> entrees = {&e1, &e2, &e3};
  trier_rendez_vous_par_debut(entrees);
  EXPECT_EQ(entrees, (std::vector<const EntreeDAgenda*>{&e2, &e1, &e3}));

  domaines::Rappel r1, r2, r3, r4;
  r1.title = "sans";
  r2.title = "tard";
  r2.due = 50;
  r3.title = "tôt";
  r3.due = -10;
  r4.title = "sans2";
  std::vector<const domaines::Rappel*> rappels = {&r1, &r2, &r3, &r4};
  trier_rappels_par_echeance(rappels);
  EXPECT_EQ(rappels, (std::vector<const domaines::Rappel*>{&r3, &r2, &r1, &r4}));

  std::vector<PointDeRappel> points = {{std::nullopt, "a", false}, {3.0, "b", true},
                                       {std::nullopt, "c", false}, {-1.0, "d", false}, {3.0, "e", false}};
  trier_points_par_echeance(points);
  std::string ordre;
  for (const auto& p : points) ordre += p.titre;
  EXPECT_EQ(ordre, "dbeac");
}

}  // namespace
}  // namespace orvath::coeur::quotidien
