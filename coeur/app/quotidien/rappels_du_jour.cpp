#include "coeur/app/quotidien/rappels_du_jour.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "coeur/app/commun/calendrier.hpp"
#include "coeur/app/commun/sans_accents.hpp"
#include "coeur/app/commun/texte.hpp"
#include "donnees/foundation_json/dates.hpp"

namespace orvath::coeur::quotidien {

namespace {

constexpr double an_4001 = 64092211200.0;  // 4001-01-01 00:00 UTC, Unix seconds
constexpr double de_2001 = donnees::secondes_de_1970_a_2001;

double echeance_unix(const Rappel& r) { return r.due ? *r.due + de_2001 : an_4001; }

std::size_t rang_du_titre(std::string_view titre, const RayonDeLArticle& rayon_de_l_article) {
  if (!rayon_de_l_article) return std::size(rayons_du_planificateur) + 1;
  return rang_du_rayon(rayon_de_l_article(titre));
}

}  // namespace

std::size_t rang_du_rayon(std::string_view rayon) noexcept {
  const auto* debut = std::begin(rayons_du_planificateur);
  const auto* fin = std::end(rayons_du_planificateur);
  return static_cast<std::size_t>(std::find(debut, fin, rayon) - debut);
}

double debut_du_jour(std::int64_t decalage, double maintenant) {
  return static_cast<double>(commun::jour_local(maintenant, decalage)) * 86400.0 -
         static_cast<double>(decalage);
}

std::vector<Rappel> rappels_a_faire_avant(std::span<const std::pair<OctetsUuid, Rappel>> rappels,
                                          double limite) {
  std::vector<Rappel> choisis;
  for (const auto& [cle, r] : rappels) {
    if (r.list || r.done || !(echeance_unix(r) < limite)) continue;
    choisis.push_back(r);
    choisis.back().list.reset();
  }
  return choisis;
}

void trier_rappels_a_faire(std::vector<Rappel>& rappels) {
  std::stable_sort(rappels.begin(), rappels.end(), [](const Rappel& a, const Rappel& b) {
    if (a.important != b.important) return a.important;
    return echeance_unix(a) < echeance_unix(b);
  });
}

std::vector<Rappel> rappels_faits_le_jour(std::span<const std::pair<OctetsUuid, Rappel>> rappels,
                                          std::int64_t decalage, double maintenant) {
  const std::int64_t aujourd_hui = commun::jour_local(maintenant, decalage);
  std::vector<Rappel> choisis;
  for (const auto& [cle, r] : rappels) {
    if (r.list || !r.done || !r.done_at) continue;
    if (commun::jour_local(*r.done_at + de_2001, decalage) != aujourd_hui) continue;
    choisis.push_back(r);
    choisis.back().list.reset();
  }
  return choisis;
}

void trier_rappels_faits(std::vector<Rappel>& rappels, double maintenant) {
  const auto fait_le = [maintenant](const Rappel& r) {
    return r.done_at ? *r.done_at + de_2001 : maintenant;
  };
  std::stable_sort(rappels.begin(), rappels.end(),
                   [&](const Rappel& a, const Rappel& b) { return fait_le(a) > fait_le(b); });
}

void trier_rappels_par_mise_a_jour(std::vector<Rappel>& rappels) {
  std::stable_sort(rappels.begin(), rappels.end(),
                   [](const Rappel& a, const Rappel& b) { return a.updated > b.updated; });
}

std::vector<Rappel> articles_de_courses(std::span<const std::pair<OctetsUuid, Rappel>> rappels,
                                        const std::optional<OctetsUuid>& espace) {
  std::vector<Rappel> choisis;
  for (const auto& [cle, r] : rappels) {
    if (!r.list || *r.list != domaines::liste_des_courses) continue;
    if (espace && r.space != *espace) continue;
    choisis.push_back(r);
  }
  return choisis;
}

bool comparer_articles_de_courses(const Rappel& a, const Rappel& b,
                                  const RayonDeLArticle& rayon_de_l_article) {
  if (a.done != b.done) return !a.done;
  const std::size_t rang_a = rang_du_titre(a.title, rayon_de_l_article);
  const std::size_t rang_b = rang_du_titre(b.title, rayon_de_l_article);
  if (rang_a != rang_b) return rang_a < rang_b;
  const std::string bas_a = commun::en_minuscules(a.title);
  const std::string bas_b = commun::en_minuscules(b.title);
  const std::string plie_a = commun::sans_accents(bas_a);
  const std::string plie_b = commun::sans_accents(bas_b);
  if (plie_a != plie_b) return plie_a < plie_b;
  return bas_a < bas_b;
}

void trier_articles_de_courses(std::vector<Rappel>& articles,
                               const RayonDeLArticle& rayon_de_l_article) {
  std::stable_sort(articles.begin(), articles.end(), [&](const Rappel& a, const Rappel& b) {
    return comparer_articles_de_courses(a, b, rayon_de_l_article);
  });
}

ElementDuJour element_du_jour(const ContexteDuJour& contexte, const Rappel& r,
                              std::int64_t decalage, double maintenant) {
  ElementDuJour e;
  e.id = r.id;
  e.titre = r.title;
  e.important = r.important;
  e.espace_id = r.space;
  e.fait = r.done;
  e.date = r.due;
  e.heure = r.has_time;
  e.pour = r.assignee;
  e.auteur = r.created_by;
  e.pris_par = r.done_by;
  if (r.due) {
    const double due = *r.due + de_2001;
    std::string echeance = commun::jour_relatif(decalage, due, maintenant);
    if (r.has_time) echeance += " " + commun::heure_minutes(decalage, due);
    e.echeance = std::move(echeance);
  }
  if (contexte.espace_personnel && r.space == *contexte.espace_personnel) {
    e.espace = "Mes rappels";
  } else {
    auto espace = std::ranges::find(contexte.espaces, r.space, &EspaceDuJour::id);
    e.espace = espace != contexte.espaces.end() ? espace->nom : "Partagé";
  }
  if (!r.done && r.due) {
    const double due = *r.due + de_2001;
    e.en_retard = r.has_time ? due < maintenant : due < debut_du_jour(decalage, maintenant);
  }
  if (r.assignee) e.pour_nom = commun::nom_d_auteur(contexte.annuaire, *r.assignee);
  if (r.list && contexte.rayon_de_l_article) e.rayon = contexte.rayon_de_l_article(r.title);
  return e;
}

std::vector<ElementDuJour> elements_du_jour(const ContexteDuJour& contexte,
                                            std::span<const Rappel> rappels, std::int64_t decalage,
                                            double maintenant) {
  std::vector<ElementDuJour> elements;
  elements.reserve(rappels.size());
  for (const Rappel& r : rappels) elements.push_back(element_du_jour(contexte, r, decalage, maintenant));
  return elements;
}

}  // namespace orvath::coeur::quotidien
