#pragma once

// A member's presence: the five states with their keys and labels, and the
// small round mark on the corner of an avatar. Each state has its colour
// and its own cut-out shape, so the states read without colour:
//
//   auto mark = pastille_de_presence("42", EtatDePresence::absent, fond_de_liste, 12, app);
//
// The mark replays its spring each time the state changes (the state's key
// is part of its element id). GUI thread; the theme must be installed.

#include <cstdint>
#include <optional>
#include <string_view>

#include "cadriciel/cadre/app/application.hpp"
#include "cadriciel/cadre/elements/element.hpp"
#include "cadriciel/cadre/scene/hsla.hpp"

namespace orvath::composants {

enum class EtatDePresence : std::uint8_t { en_ligne = 0, absent = 1, occupe = 2, invisible = 3, hors_ligne = 4 };

// "en_ligne", "absent", "occupe", "invisible", "hors_ligne".
std::string_view cle_de_presence(EtatDePresence e);
// "En ligne", "Absent·e", "Ne pas déranger", "Invisible", "Hors ligne".
std::string_view libelle_de_presence(EtatDePresence e);
// A member document's presence: the four known keys, any other text
// "hors_ligne"; a missing presence (or not a text) gives none.
std::optional<EtatDePresence> lire_presence(const std::string* texte);

// The cut-out of a mark of diameter s: none (online), a circle (away, its
// top left at −0.08 s), a centred bar (busy) or a centred hole.
struct Decoupe {
  enum class Forme : std::uint8_t { aucune, croissant, barre, trou };
  Forme forme = Forme::aucune;
  float largeur = 0;
  float hauteur = 0;
  float decalage = 0;  // the crescent's circle: its top and left
};
Decoupe decoupe_de_presence(EtatDePresence e, float s);

cadriciel::cadre::ElementBoite pastille_de_presence(std::string_view id_membre, EtatDePresence etat,
                                                    cadriciel::cadre::Hsla decoupe, float diametre,
                                                    cadriciel::cadre::Application& app);

}  // namespace orvath::composants
