#pragma once
// The profile appearance of a person as the profile cards draw it (name
// plate, nickname style, effect, decoration, colours), read from the
// request value of a profile theme: a theme file of the appearance
// catalogue, the "theme" of a messaging profile, a community profile's.
//
//   auto apparence = lire_apparence_profil(valeur);   // none: draw plainly

#include <optional>

#include "coeur/app/commun/apparence_de_profil.hpp"
#include "donnees/requete/valeur_requete.hpp"

namespace orvath::bureau {

using coeur::commun::ApparenceDeProfil;

// The appearance that `valeur` describes, or none when it is not an object
// or holds none of "couleurs", "decoration", "effet", "plaque" and
// "pseudo" in a usable form. A member of the wrong kind is skipped: the
// colours must be a list of texts, an ornament the text "{nom}@{numero}"
// with a decimal number, the nickname an object whose font and effect are
// among the known names ("police": "plex", "plex-mono", "serif", "ronde",
// "manuscrite", "pixel", "etroite", "grasse"; "effet": "aucun", "reflet",
// "lueur", "contour"). "v" is the whole number found, 0 otherwise.
std::optional<ApparenceDeProfil> lire_apparence_profil(const donnees::ValeurRequete& valeur);

}  // namespace orvath::bureau
