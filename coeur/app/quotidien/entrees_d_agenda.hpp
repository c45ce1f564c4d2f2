#pragma once

// The appointments of a period in one shape: agenda events converted to
// entries (meeting link, place fit to show, colour of the space), merged
// with the entries that the desktop passes in, and turned into the day
// preview's appointment lines.
//
// An item overlaps the period [debut, fin) when its start is strictly
// before `fin` and its end strictly after `debut` (Unix seconds; agenda
// events add 978307200 to their stored dates first).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "coeur/app/domaines/evenement.hpp"
#include "coeur/app/quotidien/apercu_du_jour.hpp"

namespace orvath::coeur::quotidien {

using domaines::Evenement;

struct EntreeDAgenda {
  std::string titre;
  std::optional<std::string> lien;  // a video-meeting link found in the place
  std::optional<std::string> lieu;
  std::optional<std::vector<double>> couleur;  // red, green, blue from 0 to 1
  std::optional<std::string> cle;  // "zerval:" and the event's UUID text
  double debut = 0;                // Unix seconds
  double fin = 0;
  bool journee = false;

  friend bool operator==(const EntreeDAgenda&, const EntreeDAgenda&) = default;
};

// Copies of the events of `espace` (of every space when none is given)
// that overlap the period, earlier start first (stable).
std::vector<Evenement> elements_de_la_periode(
    std::span<const std::pair<OctetsUuid, Evenement>> evenements,
    const std::optional<OctetsUuid>& espace, double debut, double fin);

// The colour of a space's events: row (byte 3 XOR byte 9) modulo 5 of the
// planner's table of five colours.
std::vector<double> couleur_de_l_espace(const OctetsUuid& espace);

// The first video-meeting link in a place text, without the characters
// ".", ",", ";", ")" and ">" at both ends; nothing when there is none.
std::optional<std::string> lien_de_reunion(std::string_view lieu);

// The place to show: trimmed of white space; absent when empty or when it
// holds a web address ("http://" or "https://"); line breaks with the white
// space around them become ", ".
std::optional<std::string> lieu_affichable(const std::optional<std::string>& lieu);

// The entries of the events that overlap the period, in the order of
// `elements_de_la_periode`.
std::vector<EntreeDAgenda> entrees_d_agenda(
    std::span<const std::pair<OctetsUuid, Evenement>> evenements, double debut, double fin);

// The given entries that overlap the period, in order.
std::vector<EntreeDAgenda> entrees_de_la_periode_fournies(std::span<const EntreeDAgenda> entrees,
                                                          double debut, double fin);

void trier_entrees_par_debut(std::vector<EntreeDAgenda>& entrees);
void trier_evenements_par_debut(std::vector<Evenement>& evenements);

enum class ModeDeLaPeriode : std::uint8_t { Aujourdhui, PlusTard };

struct ContexteDeLaPeriode {
  std::span<const std::pair<OctetsUuid, Evenement>> evenements;
  std::span<const EntreeDAgenda> entrees_fournies;
  std::span<const EspaceDuJour> espaces;
};

// The appointment lines of the period: the given entries that overlap it,
// then the agenda's, sorted by start (stable), each with its hours
// ("HH:MM – HH:MM" or "Journée"), when ("dans 5 min", "dans 1 h 05", "en
// cours", "Journée" today; the relative day later), place, colour, the
// sharing space's name (for an entry whose title and start match an agenda
// event of the period: that event's space name, or "Partagé"), whether it
// is going on (today only) and its dates back in seconds since 2001.
std::vector<RendezVousDuJour> rendez_vous_de_la_periode(const ContexteDeLaPeriode& contexte,
                                                        std::int64_t decalage, double maintenant,
                                                        ModeDeLaPeriode mode, double debut,
                                                        double fin);

}  // namespace orvath::coeur::quotidien
