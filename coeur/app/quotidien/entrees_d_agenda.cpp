#include "coeur/app/quotidien/entrees_d_agenda.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "coeur/app/commun/calendrier.hpp"
#include "coeur/app/commun/motifs.hpp"
#include "coeur/app/commun/texte.hpp"
#include "donnees/foundation_json/dates.hpp"

namespace orvath::coeur::quotidien {

namespace {

constexpr double de_2001 = donnees::secondes_de_1970_a_2001;

// "https://", a run of characters other than white space, "<", ">",
// quotation marks and apostrophes, the host and path of a meeting service,
// and again such a run. Services: Zoom, Google Meet, Microsoft Teams (work
// and personal accounts), Webex, Whereby, FaceTime.
constexpr std::string_view motif_de_lien =
    R"(https://[^\s<>"']*)"
    R"((?:zoom\.us/(?:j|my|w)/)"
    R"(|meet\.google\.com/)"
    R"(|teams\.microsoft\.com/l/meetup-join)"
    R"(|teams\.live\.com/meet)"
    R"(|webex\.com/(?:meet|join|[\p{L}\p{N}.\-]+/j\.php))"
    R"(|whereby\.com/)"
    R"(|facetime\.apple\.com/join))"
    R"([^\s<>"']*)";

constexpr double couleurs_des_espaces[5][3] = {
    {1.0, 0.42, 0.6}, {0.35, 0.78, 0.98}, {0.55, 0.85, 0.45}, {1.0, 0.72, 0.28}, {0.72, 0.55, 1.0}};

bool chevauche(double debut_element, double fin_element, double debut, double fin) {
  return debut_element < fin && fin_element > debut;
}

// The whole minutes until `debut`, rounded up, saturated to 64 bits.
std::int64_t minutes_avant(double debut, double maintenant) {
  const double m = std::ceil((debut - maintenant) / 60.0);
  if (!(m < 9223372036854775808.0)) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(m);
}

bool est_lien_a_retirer(char c) { return c == '.' || c == ',' || c == ';' || c == ')' || c == '>'; }

}  // namespace

std::vector<Evenement> elements_de_la_periode(
    std::span<const std::pair<OctetsUuid, Evenement>> evenements,
    const std::optional<OctetsUuid>& espace, double debut, double fin) {
  std::vector<Evenement> choisis;
  for (const auto& [cle, e] : evenements) {
    if (espace && e.space != *espace) continue;
    if (!chevauche(e.start + de_2001, e.end + de_2001, debut, fin)) continue;
    choisis.push_back(e);
  }
  trier_evenements_par_debut(choisis);
  return choisis;
}

std::vector<double> couleur_de_l_espace(const OctetsUuid& espace) {
  const auto& ligne = couleurs_des_espaces[(espace[3] ^ espace[9]) % 5];
  return {ligne[0], ligne[1], ligne[2]};
}

std::optional<std::string> lien_de_reunion(std::string_view lieu) {
  auto m = commun::motif(motif_de_lien, true);
  if (!m) return std::nullopt;
  auto trouve = m->chercher(lieu);
  if (!trouve || !*trouve) return std::nullopt;
  std::string_view lien = lieu.substr((*trouve)->debut, (*trouve)->fin - (*trouve)->debut);
  while (!lien.empty() && est_lien_a_retirer(lien.front())) lien.remove_prefix(1);
  while (!lien.empty() && est_lien_a_retirer(lien.back())) lien.remove_suffix(1);
  return std::string(lien);
}

std::optional<std::string> lieu_affichable(const std::optional<std::string>& lieu) {
  if (!lieu) return std::nullopt;
  const std::string_view rogne = commun::rogner_espaces(*lieu);
  if (rogne.empty()) return std::nullopt;
  if (auto adresse = commun::motif("https?://", false)) {
    auto trouve = adresse->chercher(rogne);
    if (trouve && *trouve) return std::nullopt;
  }
  if (auto saut = commun::motif(R"(\s*\n\s*)", false)) {
    if (auto remplace = saut->remplacer_tout(rogne, ", ")) return std::move(*remplace);
  }
  return std::string(rogne);
}

std::vector<EntreeDAgenda> entrees_d_agenda(
    std::span<const std::pair<OctetsUuid, Evenement>> evenements, double debut, double fin) {
  std::vector<EntreeDAgenda> entrees;
  for (const Evenement& e : elements_de_la_periode(evenements, std::nullopt, debut, fin)) {
    EntreeDAgenda entree;
    entree.titre = e.title;
    if (e.location) entree.lien = lien_de_reunion(*e.location);
    entree.lieu = lieu_affichable(e.location);
    entree.couleur = couleur_de_l_espace(e.space);
    entree.cle = "zerval:" + donnees::uuid_en_texte(e.id);
    entree.debut = e.start + de_2001;
    entree.fin = e.end + de_2001;
    entree.journee = e.all_day;
    entrees.push_back(std::move(entree));
  }
  return entrees;
}

std::vector<EntreeDAgenda> entrees_de_la_periode_fournies(std::span<const EntreeDAgenda> entrees,
                                                          double debut, double fin) {
  std::vector<EntreeDAgenda> choisies;
  for (const auto& e : entrees) {
    if (chevauche(e.debut, e.fin, debut, fin)) choisies.push_back(e);
  }
  return choisies;
}

void trier_entrees_par_debut(std::vector<EntreeDAgenda>& entrees) {
  std::stable_sort(entrees.begin(), entrees.end(),
                   [](const EntreeDAgenda& a, const EntreeDAgenda& b) { return a.debut < b.debut; });
}

void trier_evenements_par_debut(std::vector<Evenement>& evenements) {
  std::stable_sort(evenements.begin(), evenements.end(),
                   [](const Evenement& a, const Evenement& b) { return a.start < b.start; });
}

std::vector<RendezVousDuJour> rendez_vous_de_la_periode(const ContexteDeLaPeriode& contexte,
                                                        std::int64_t decalage, double maintenant,
                                                        ModeDeLaPeriode mode, double debut,
                                                        double fin) {
  const std::vector<Evenement> de_l_agenda =
      elements_de_la_periode(contexte.evenements, std::nullopt, debut, fin);
  std::vector<EntreeDAgenda> entrees =
      entrees_de_la_periode_fournies(contexte.entrees_fournies, debut, fin);
  for (auto& e : entrees_d_agenda(contexte.evenements, debut, fin)) entrees.push_back(std::move(e));
  trier_entrees_par_debut(entrees);

  const bool aujourd_hui = mode == ModeDeLaPeriode::Aujourdhui;
  std::vector<RendezVousDuJour> lignes;
  lignes.reserve(entrees.size());
  for (const EntreeDAgenda& e : entrees) {
    RendezVousDuJour r;
    r.titre = e.titre;
    r.heures = e.journee ? std::string("Journée")
                         : fmt::format("{} – {}", commun::heure_minutes(decalage, e.debut),
                                       commun::heure_minutes(decalage, e.fin));
    if (!aujourd_hui) {
      r.quand = commun::jour_relatif(decalage, e.debut, maintenant);
    } else if (e.journee) {
      r.quand = "Journée";
    } else if (maintenant >= e.debut) {
      r.quand = "en cours";
    } else {
      const std::int64_t m = minutes_avant(e.debut, maintenant);
      r.quand = m >= 60 ? fmt::format("dans {} h {:02}", m / 60, m % 60)
                        : fmt::format("dans {} min", m);
    }
    r.lieu = lieu_affichable(e.lieu);
    r.couleur = e.couleur;
    auto partage = std::ranges::find_if(de_l_agenda, [&](const Evenement& ev) {
      return ev.title == e.titre && ev.start + de_2001 == e.debut;
    });
    if (partage != de_l_agenda.end()) {
      auto espace = std::ranges::find(contexte.espaces, partage->space, &EspaceDuJour::id);
      r.partage = espace != contexte.espaces.end() ? espace->nom : "Partagé";
    }
    r.en_cours = aujourd_hui && !e.journee && e.debut <= maintenant && maintenant < e.fin;
    r.debut = e.debut - de_2001;
    r.fin = e.fin - de_2001;
    lignes.push_back(std::move(r));
  }
  return lignes;
}

}  // namespace orvath::coeur::quotidien
