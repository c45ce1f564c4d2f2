#pragma once

// The daily briefing's sentence about a list of appointments, the joining
// of phrases with "et", and the briefing's orderings (all stable).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "coeur/app/domaines/rappel.hpp"
#include "coeur/app/quotidien/entrees_d_agenda.hpp"

namespace orvath::coeur::quotidien {

// An appointment of the briefing (Unix seconds).
struct RendezVousDuPoint {
  std::string titre;
  double debut = 0;
  double fin = 0;
  bool journee = false;
};

// A reminder item of the briefing.
struct PointDeRappel {
  std::optional<double> echeance;  // seconds since 2001
  std::string titre;
  bool en_retard = false;
};

// "{prefixe}, {count} : {the first three, joined}{remainder}." where count
// is "un rendez-vous" or "{n} rendez-vous", each of the first three reads
// "{titre}, toute la journée", "{titre}, en ce moment" (started at or before
// now) or "{titre} à {heure}", and the remainder is ", et 1 autre" or ",
// et {n} autres" beyond three. For instance "Aujourd'hui, 2 rendez-vous :
// Dentiste à 9 h 30 et Réunion, en ce moment." `rendez_vous` should not be
// empty.
std::string phrase_des_rendez_vous(std::string_view prefixe,
                                   std::span<const RendezVousDuPoint> rendez_vous,
                                   std::int64_t decalage, double maintenant);

// "" for none, the text for one, "A, B et C" for more.
std::string joindre_avec_et(std::span<const std::string> textes);

// Earlier start first.
void trier_rendez_vous_du_point(std::vector<RendezVousDuPoint>& rendez_vous);
void trier_rendez_vous_par_debut(std::vector<const EntreeDAgenda*>& entrees);
// Earlier due date first, undated last.
void trier_rappels_par_echeance(std::vector<const domaines::Rappel*>& rappels);
void trier_points_par_echeance(std::vector<PointDeRappel>& points);

}  // namespace orvath::coeur::quotidien
