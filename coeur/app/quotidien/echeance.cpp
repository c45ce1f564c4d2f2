#include "coeur/app/quotidien/echeance.hpp"

#include "coeur/app/commun/calendrier.hpp"
#include "donnees/foundation_json/dates.hpp"

namespace orvath::coeur::quotidien {

std::optional<Captures> extraire_motif(std::string& phrase, std::string_view motif) {
  auto capture = commun::capturer(motif, phrase, true);
  if (!capture) return std::nullopt;
  std::string decoupee;
  decoupee.reserve(phrase.size() - (capture->fin - capture->debut) + 1);
  decoupee.append(phrase, 0, capture->debut);
  decoupee.push_back(' ');
  decoupee.append(phrase, capture->fin);
  phrase = std::move(decoupee);
  return std::move(capture->groupes);
}

std::string nettoyer_titre(std::string_view texte) {
  std::string t(texte);
  if (auto blancs = commun::motif(R"(\s+)", false)) {
    if (auto remplace = blancs->remplacer_tout(t, " ")) t = std::move(*remplace);
  }
  t = std::string(commun::rogner_espaces(t));
  constexpr std::string_view fin_de_titre =
      R"((?i)(?:\s*,|\s+(?:pour|à|a|le|de|avant|d'ici|au plus tard))$)";
  if (auto connecteur = commun::motif(fin_de_titre, false)) {
    while (!t.empty()) {
      auto trouve = connecteur->chercher(t);
      if (!trouve || !*trouve) break;
      t.resize((*trouve)->debut);
    }
  }
  return commun::majuscule_initiale(t);
}

void lire_quart_d_heure(std::string_view mots, std::uint32_t& heure, std::uint32_t& minutes) {
  const std::string bas = commun::en_minuscules(mots);
  const std::string_view m = bas;
  if (m.starts_with("et quart")) {
    minutes = 15;
  } else if (m.starts_with("et demi")) {
    minutes = 30;
  } else if (m.starts_with("moins")) {
    heure = (heure + 23) % 24;
    minutes = 45;
  }
}

std::optional<std::uint32_t> mois_par_nom(std::string_view mot) {
  static constexpr std::pair<std::string_view, std::uint32_t> mois[] = {
      {"janvier", 1},   {"février", 2},  {"fevrier", 2},  {"mars", 3},     {"avril", 4},
      {"mai", 5},       {"juin", 6},     {"juillet", 7},  {"août", 8},     {"aout", 8},
      {"septembre", 9}, {"octobre", 10}, {"novembre", 11}, {"décembre", 12}, {"decembre", 12}};
  const std::string bas = commun::en_minuscules(mot);
  for (const auto& [nom, numero] : mois) {
    if (bas == nom) return numero;
  }
  return std::nullopt;
}

std::optional<std::uint32_t> heure_du_moment(std::string_view mot) {
  static constexpr std::pair<std::string_view, std::uint32_t> moments[] = {
      {"matin", 9},       {"midi", 12},        {"aprem", 14}, {"aprèm", 14},
      {"apres-midi", 14}, {"après-midi", 14}, {"soir", 19}};
  const std::string bas = commun::en_minuscules(mot);
  for (const auto& [nom, heure] : moments) {
    if (bas == nom) return heure;
  }
  return std::nullopt;
}

std::optional<double> prochaine_date_du_jour(std::uint32_t jour, std::uint32_t mois,
                                             std::optional<std::int64_t> annee,
                                             std::int64_t decalage, double maintenant) {
  if (jour == 0 || mois == 0 || mois > 12) return std::nullopt;
  const std::int64_t premiere =
      annee ? *annee : commun::date_civile(commun::jour_local(maintenant, decalage)).annee;
  const int candidates = annee ? 1 : 5;
  for (int i = 0; i < candidates; ++i) {
    const std::int64_t a = premiere + i;
    if (jour > commun::jours_du_mois(a, mois)) {
      if (annee) return std::nullopt;
      continue;
    }
    const double t = static_cast<double>(donnees::jours_depuis_1970(a, mois, jour)) * 86400.0 -
                     static_cast<double>(decalage);
    if (annee || maintenant <= t) return t;
  }
  return std::nullopt;
}

}  // namespace orvath::coeur::quotidien
