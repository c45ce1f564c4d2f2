#pragma once

// The pieces of which the due-date reader of reminders is built: it finds
// the date and the time in a French phrase ("appeler le garage demain
// matin", "rendre les livres le 12 mars"), cuts each recognised part out
// and keeps the rest as the title.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "coeur/app/commun/motifs.hpp"
#include "coeur/app/commun/texte.hpp"

namespace orvath::coeur::quotidien {

using commun::Captures;
using commun::lire_nombre;

// The groups of the first (leftmost) match of the pattern, used
// case-insensitively, whose whole match is then replaced in `phrase` by one
// space so that the words on both sides stay apart; nothing, with the
// phrase unchanged, when the pattern does not match or does not compile.
std::optional<Captures> extraire_motif(std::string& phrase, std::string_view motif);

// The title left once the due date is cut out: runs of white space become
// one space, both ends are trimmed, then trailing commas and connectors
// ("pour", "à", "a", "le", "de", "avant", "d'ici", "au plus tard", in any
// case, after white space) are removed one after the other, and the first
// letter is put in upper case.
std::string nettoyer_titre(std::string_view texte);

// "et quart" sets the minutes to 15, "et demi" to 30, "moins" moves the hour
// one back (0 giving 23) and sets the minutes to 45; the words are compared
// lower-cased by their beginning. Other words change nothing.
void lire_quart_d_heure(std::string_view mots, std::uint32_t& heure, std::uint32_t& minutes);

// 1 to 12 for a French month name written whole, with or without its
// accents ("fevrier", "aout", "decembre"), in any case; nothing otherwise.
std::optional<std::uint32_t> mois_par_nom(std::string_view mot);

// "matin" 9, "midi" 12, "aprem", "aprèm", "apres-midi", "après-midi" 14,
// "soir" 19, in any case; nothing otherwise.
std::optional<std::uint32_t> heure_du_moment(std::string_view mot);

// The local midnight (Unix seconds) of day `jour` of month `mois`: of the
// given year, even a past one; without a year, the first date not before
// `maintenant` in the local year of `maintenant` and the four following
// years (skipping years where the day does not exist). Nothing for day 0,
// month 0 or above 12, a day that the given year lacks, or no candidate.
std::optional<double> prochaine_date_du_jour(std::uint32_t jour, std::uint32_t mois,
                                             std::optional<std::int64_t> annee,
                                             std::int64_t decalage, double maintenant);

// The first entry of the table whose word equals capture group 1 in lower
// case; nothing when none does or the group is absent.
template <typename T>
std::optional<T> chercher_mot(std::span<const std::pair<std::string_view, T>> table,
                              const Captures& groupes) {
  if (groupes.size() < 2 || !groupes[1]) return std::nullopt;
  const std::string mot = commun::en_minuscules(*groupes[1]);
  for (const auto& [nom, valeur] : table) {
    if (nom == mot) return valeur;
  }
  return std::nullopt;
}

}  // namespace orvath::coeur::quotidien
